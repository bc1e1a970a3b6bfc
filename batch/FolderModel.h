#pragma once

#include "FileDescriptor.h"
#include "FileSystemRules.h"
#include "FolderFacts.h"
#include "FolderNames.h"
#include "RenameCalls.h"
#include "RenamePlan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <array>
#include <memory>
#include <stop_token>
#include <vector>

// The system as the batch's calls meet it, in memory: each call gives what the kernel would give,
// in the order the kernel checks, and changes the model as the call would change the folders. The
// dry run is the batch itself, RenameRun and its chain of RenameNoReplace, run against this model
// through the RenameCalls seam, so that what the batch decides it decides here by the same code.
//
// Calls come with names relative to the plan's folder, as the batch makes them; names with a "/"
// lead into other folders, which are read when a call first reaches them (and known by their
// identity, so that "..", "." and links lead where the batch's rename leads). Only folders are
// read and looked up in: nothing is renamed, created or written. The names below a folder that a
// call moved are not followed to its new place: they are still found by its old path.
//
// The run tells the model before each pair which pair it is at (atPair), so that the listed
// name's entry, looked up once for the list, and the new name's hash, worked out ahead, serve that
// pair's calls.
//
// A rename onto a taken name is played as the kernel's file systems do it. sshfs on a server
// without posix-rename@openssh.com refuses it (the batch then tells ENOTSUP), but which
// extensions the server has is known only inside sshfs: the model takes a server that has them,
// as OpenSSH's has.
//
// The calls are const, as the seam has them; what they change is the model's, `mutable`.
class FolderModel final : public RenameCalls
{
public:
    // `planFd` is the plan's folder (O_PATH will do), with its `facts` and `names`, which the run
    // changes; `listed` the entry of each pair's listed name (FolderNames::entriesOf). All of them
    // must outlive the model. A reading of another folder ends when `stop` is requested, its
    // calls failing with ECANCELED.
    FolderModel(int planFd, const FolderFacts& facts, FolderNames& names, const FileSystemRules& rules,
                const QList<RenamePair>& pairs, const QList<qsizetype>& listed, std::stop_token stop = {});
    ~FolderModel() override;

    int renameNoReplace(int, const char* oldName, const char* newName) const override;
    int rename(int, const char* oldName, const char* newName) const override;
    int link(int, const char* oldName, const char* newName) const override;
    int unlink(int, const char* name) const override;
    int removeFolder(int, const char* name) const override;
    int createFile(int, const char* name, FileIdentity& made) const override;
    int createFolder(int, const char* name, FileIdentity& made) const override;
    int identify(int, const char* name, FileIdentity& found) const override;
    int readNames(int, QByteArrayList& names) const override;
    int mayRemove(int, const char* name) const override;
    void atPair(qsizetype index) const override;

    // The run goes on with `pairs`, which must outlive their part of it: the part of the plan from
    // the listed file at `first` on, whose pairs the run numbers from 0 again. A plan run a part at
    // a time is never held whole.
    void runPart(const QList<RenamePair>& pairs, qsizetype first);

private:
    // A folder that the run's calls reach.
    struct ReachedFolder
    {
        int fd = -1; // O_PATH
        FileDescriptor own;
        FolderFacts facts;
        FolderNames* names = nullptr;
        std::unique_ptr<FolderNames> ownNames;
        int error = 0; // of reaching or reading it
    };

    // Where a path leads: the folder of its last part, and that part.
    struct ResolvedPath
    {
        ReachedFolder* folder = nullptr;
        QByteArrayView last;
        bool asFolder = false; // it ends with "/"
        bool dots = false;     // its last part is "." or "..": a folder itself, not a name in one
        bool slash = false;    // it has a "/" at all
        bool listedAt = false; // the listed name of the pair the run is at
        bool newAt = false;    // the new name of the pair the run is at
        int error = 0;
    };

    ResolvedPath resolve(const char* path) const;
    ReachedFolder* folderAt(QByteArrayView path) const;
    qsizetype lookup(const ResolvedPath& p, qsizetype* exact = nullptr) const;
    int fileOf(const ResolvedPath& p, qsizetype entry, NamedFile& file) const;
    // The entry of `p`'s name and its file: 0, ENOENT where the name has none, or why its file
    // cannot be told.
    int existing(const ResolvedPath& p, qsizetype& entry, NamedFile& file) const;
    int mayDelete(const ResolvedPath& p, const NamedFile& file) const;
    void give(const ResolvedPath& to, qsizetype exact, const NamedFile& file) const;
    void hashAhead(qsizetype index) const;
    bool pairKnown(qsizetype index) const; // a pair of the part, with its listed entry

    int move(const char* oldName, const char* newName, bool noReplace) const;
    int makeLink(const char* oldName, const char* newName) const;
    int remove(const char* name, bool folder) const;
    int create(const char* name, bool folder, FileIdentity& made) const;

    static constexpr size_t kAhead = 8; // pairs whose new names' hashes are worked out ahead

    mutable ReachedFolder plan_;
    const FileSystemRules& rules_;
    const QList<RenamePair>* pairs_;
    qsizetype first_ = 0; // the listed file of the part's first pair
    const QList<qsizetype>& listed_;
    const std::stop_token stop_;
    const uid_t user_;
    mutable qsizetype at_ = -1; // the pair the run is at
    // The hashes of the new names after at_, each in the slot of its index % kAhead.
    struct Ahead
    {
        qsizetype index = -1;
        size_t hash = 0;
    };
    mutable std::array<Ahead, kAhead> ahead_{};
    mutable size_t newNameHash_ = 0; // of the new name of the pair at at_
    mutable std::vector<std::unique_ptr<ReachedFolder>> folders_;
    mutable QHash<QByteArray, ReachedFolder*> byPath_;
    mutable ino_t madeInode_ = ~ino_t(0);
};
