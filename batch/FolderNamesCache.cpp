#include "FolderNamesCache.h"

int FolderNamesCache::update(int dirFd, const FolderFacts& facts, std::optional<bool> caseSensitive,
                             std::stop_token stop)
{
    if (valid_ && facts.device == device_ && facts.inode == inode_ && facts.modified == modified_) {
        names_.lookIn(dirFd);
        return 0;
    }
    valid_ = false;
    listedNames_.clear();
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    if (const int error = names_.read(dirFd, caseSensitive, stop); error != 0)
        return error;
    device_ = facts.device;
    inode_ = facts.inode;
    modified_ = facts.modified;
    valid_ = modified_ && !MayChangeUnseen(*modified_, readAt);
    return 0;
}

const QList<qsizetype>& FolderNamesCache::entriesOf(const QList<RenamePair>& pairs)
{
    // A plan that comes whole: its old names as a list of their own.
    QList<FileName> listed;
    listed.reserve(pairs.size());
    for (const RenamePair& pair : pairs)
        listed.append(FileName(pair.oldName));
    return listedEntries(listed);
}

const QList<qsizetype>& FolderNamesCache::listedEntries(const QList<FileName>& listed)
{
    const auto same = [&] {
        if (listedNames_.size() != listed.size())
            return false;
        // The list's own names: the same list as long as it was not read again.
        if (listedNames_.constData() == listed.constData())
            return true;
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const QByteArray& kept = listedNames_.at(i).bytes();
            const QByteArray& now = listed[i].bytes();
            if (kept.size() != now.size() || (kept.constData() != now.constData() && kept != now))
                return false;
        }
        return true;
    };
    const bool sameNames = same();
    // Names read again are kept in place of the same names before, so that the list's earlier
    // reading is not held here; the entries stay those found.
    const bool lookUp = !sameNames || !names_.expectsNone();
    listedNames_ = listed;
    if (lookUp)
        listed_ = names_.entriesOf(listedNames_.size(),
                                   [this](qsizetype i) { return QByteArrayView(listedNames_.at(i).bytes()); });
    return listed_;
}

void FolderNamesCache::endRun()
{
    valid_ = valid_ && names_.forgetRenames();
}

bool FolderNamesCache::MayChangeUnseen(qint64 modified, const timespec& readAt)
{
    constexpr qint64 kLongestStep = 2'000'000'000;
    return qint64(readAt.tv_sec) * 1000000000 + readAt.tv_nsec - modified <= kLongestStep;
}
