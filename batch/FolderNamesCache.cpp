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
    return entriesOf(pairs.size(), [&pairs](qsizetype i) -> const QByteArray& { return pairs[i].oldName; });
}

const QList<qsizetype>& FolderNamesCache::entriesOf(qsizetype count,
                                                    const std::function<const QByteArray&(qsizetype)>& nameAt)
{
    const auto same = [&] {
        if (listedNames_.size() != count)
            return false;
        for (qsizetype i = 0; i < count; ++i) {
            const QByteArray& kept = listedNames_[i];
            const QByteArray& now = nameAt(i);
            // The list's own names, shared as long as it was not read again.
            if (kept.size() != now.size() || (kept.constData() != now.constData() && kept != now))
                return false;
        }
        return true;
    };
    if (!same()) {
        listedNames_.clear();
        listedNames_.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            listedNames_.append(nameAt(i));
        listed_ = names_.entriesOf(listedNames_);
    }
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
