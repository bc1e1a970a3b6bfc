#include "UndoProgress.h"

#include <algorithm>

UndoProgress::UndoProgress(RenameHistory::Batch batch) : batch_(std::move(batch)) {}

UndoneBatch UndoProgress::run(RenameHistory::Batch batch, const RenameCalls& calls, std::stop_token stop,
                              std::atomic<qsizetype>* done)
{
    // The same batch as this record's: let go, so that the results are written over the one list.
    batch = {};
    RenameResult* files = nullptr;
    {
        // Made this record's own (a copy only while another holder shares it), before the window's
        // thread can read it in the meantime.
        std::lock_guard lock(mutex_);
        files = batch_.moved.data();
    }
    const qsizetype count = RenameHistory::undoFiles(batch_, calls, stop, done,
                                                     [this, files](qsizetype index, RenameResult&& result) {
                                                         std::lock_guard lock(mutex_);
                                                         files[index] = std::move(result);
                                                         ++final_;
                                                     });
    std::lock_guard lock(mutex_);
    UndoneBatch undone;
    undone.results = RenameHistory::endUndo(batch_, count);
    undone.rest = std::move(batch_);
    batch_ = {};
    // Shared with what is told, not copied.
    ended_ = undone;
    return undone;
}

UndoneBatch UndoProgress::soFar() const
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return *ended_;
    const QList<RenameHistory::MovedFile>& files = batch_.moved;
    const qsizetype count = files.size();
    UndoneBatch undone;
    undone.results.reserve(count);
    // The results are the last `final_` files, the first of them last.
    for (qsizetype i = count - 1; i >= count - final_; --i)
        undone.results.append(files[i]);
    // Last moved first, as the undo goes: the first `left` files are those it has not finished.
    const qsizetype left = std::max<qsizetype>(count - final_, 0);
    for (qsizetype i = left - 1; i >= 0; --i) {
        const RenameHistory::MovedFile& moved = files[i];
        RenameResult& result = undone.results.emplace_back();
        result.oldName = moved.newName;
        result.newName = moved.oldName;
        if (i == left - 1)
            MarkUnanswered(result);
        else
            MarkStopped(result);
    }
    if (left > 0) {
        // A copy of its own: the undo goes on writing over the list of this record.
        undone.rest.folder = batch_.folder;
        undone.rest.folderIdentity = batch_.folderIdentity;
        undone.rest.movedInto = batch_.movedInto;
        undone.rest.moved.reserve(left);
        for (qsizetype i = 0; i < left; ++i)
            undone.rest.moved.append({files[i].oldName, files[i].newName, files[i].identity});
    }
    MarkHolders(undone.results);
    return undone;
}
