#pragma once

#include "FileName.h"
#include "FolderFacts.h"
#include "FolderNames.h"
#include "RenamePlan.h"

#include <QByteArrayList>
#include <QList>

#include <ctime>
#include <optional>
#include <stop_token>

// What the dry run read of its folder, kept for the next run in it as long as the folder's identity
// and modification time say that its names are the same. What each entry leads to is kept with it:
// a file made immutable since, which leaves its folder's time alone, is seen once the folder
// changes or the preview is opened again.
class FolderNamesCache
{
public:
    // The names of the folder open at `dirFd`, whose facts are `facts`, read again unless those
    // kept still hold: 0, or the errno of the reading.
    int update(int dirFd, const FolderFacts& facts, std::optional<bool> caseSensitive, std::stop_token stop);

    // Each listed name's entry (FolderNames::entriesOf), looked up again only for other names than
    // last time.
    const QList<qsizetype>& entriesOf(const QList<RenamePair>& pairs);
    // The same for the list's names, kept shared with the list rather than copied: as long as the
    // list is the same, so are the entries.
    const QList<qsizetype>& listedEntries(const QList<FileName>& listed);

    // The names as the last update() left them, for a run to change.
    FolderNames& names() { return names_; }

    // After a run: the names as read stay kept, what the run changed of them goes. Called while the
    // names the run gave are still valid.
    void endRun();
    // Nothing is kept: the next update() reads the folder.
    void invalidate() { valid_ = false; }

    // Whether a folder whose modification time is `modified` can have changed since `readAt`
    // without changing that time. File systems keep the time in steps of the kernel's clock tick,
    // or of two seconds on FAT: a second change within the step of the first leaves it as it was.
    static bool MayChangeUnseen(qint64 modified, const timespec& readAt);

private:
    FolderNames names_;
    bool valid_ = false; // `names_` hold the folder's entries, and no run's renames
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::optional<qint64> modified_;
    QList<FileName> listedNames_; // the names that `listed_` holds the entries of
    QList<qsizetype> listed_;
};
