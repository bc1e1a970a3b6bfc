/*
 * Plays rename, link, unlink and create calls against tables of names. Each call turns its path
 * into a folder and a last part (resolve), looks that name up (lookup), goes through the refusals
 * in a fixed order and returns the first errno that applies. A call that returns an error leaves
 * the names as they were, and later calls see what earlier ones changed. atPair has to come before
 * a pair's calls and runPart before a new part's, since they set what the shortcuts in lookup rely
 * on.
 */
#include "FolderModel.h"

#include "PathParts.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FolderModel::FolderModel(int planFd, const FolderFacts& facts, FolderNames& names,
                         const FileSystemRules& rules, const QList<RenamePair>& pairs,
                         const QList<qsizetype>& listed, std::stop_token stop)
    : rules_(rules), pairs_(&pairs), listed_(listed), stop_(std::move(stop)), user_(::geteuid())
{
    plan_.fd = planFd;
    plan_.facts = facts;
    plan_.names = &names;
    // Comes last: hashAhead, which it calls, already works through plan_.names and listed_.
    runPart(pairs, 0);
}

void FolderModel::runPart(const QList<RenamePair>& pairs, qsizetype first)
{
    pairs_ = &pairs;
    first_ = first;
    // No pair is current until atPair, so no name passes for a listed or new one. The slots are
    // emptied because pairs count from 0 again: the hash of the last part's pair 3 would pass for
    // that of this part's pair 3. The names and the folders reached stay, so a part starts from
    // what the parts before it left.
    at_ = -1;
    ahead_ = {};
    for (qsizetype i = 0; i < qsizetype(kAhead); ++i)
        hashAhead(i);
}

bool FolderModel::pairKnown(qsizetype index) const
{
    return index >= 0 && index < pairs_->size() && first_ + index < listed_.size();
}

FolderModel::~FolderModel() = default;

int FolderModel::renameNoReplace(int, const char* oldName, const char* newName) const
{
    return move(oldName, newName, true);
}

int FolderModel::rename(int, const char* oldName, const char* newName) const
{
    return move(oldName, newName, false);
}

int FolderModel::link(int, const char* oldName, const char* newName) const
{
    return makeLink(oldName, newName);
}

int FolderModel::unlink(int, const char* name) const
{
    return remove(name, false);
}

int FolderModel::removeFolder(int, const char* name) const
{
    return remove(name, true);
}

int FolderModel::createFile(int, const char* name, FileIdentity& made) const
{
    return create(name, false, made);
}

int FolderModel::createFolder(int, const char* name, FileIdentity& made) const
{
    return create(name, true, made);
}

int FolderModel::identify(int, const char* name, FileIdentity& found) const
{
    const ResolvedPath p = resolve(name);
    if (p.error != 0)
        return p.error;
    NamedFile file;
    // A path such as ".." has no entry in a table, so the folder itself is looked at on disk.
    if (p.dots) {
        if (const int error = NamedFile::At(plan_.fd, name, file); error != 0)
            return error;
    } else {
        qsizetype entry;
        if (const int error = existing(p, entry, file); error != 0)
            return error;
    }
    found = file.identity;
    return 0;
}

int FolderModel::readNames(int, QByteArrayList& names) const
{
    names = plan_.names->presentNames();
    return 0;
}

int FolderModel::existing(const ResolvedPath& p, qsizetype& entry, NamedFile& file) const
{
    entry = lookup(p);
    if (entry == FolderNames::kNone)
        return ENOENT;
    return fileOf(p, entry, file);
}

int FolderModel::mayRemove(int, const char* name) const
{
    const ResolvedPath p = resolve(name);
    if (p.error != 0)
        return p.error;
    if (p.dots)
        return EBUSY;
    qsizetype entry;
    NamedFile file;
    if (const int error = existing(p, entry, file); error != 0)
        return error;
    return mayDelete(p, file);
}

void FolderModel::atPair(qsizetype index) const
{
    at_ = index;
    if (!pairKnown(index))
        return;
    // The hashes of the pairs ahead, worked out and their slots fetched while the run was busy
    // with the pairs before; the one of this pair makes room for the pair kAhead on.
    Ahead& slot = ahead_[size_t(index) % kAhead];
    // The index check covers a pair reached out of turn: its slot holds another pair's hash, so
    // its own is worked out now.
    newNameHash_ = slot.index == index ? slot.hash : plan_.names->prefetch((*pairs_)[index].newName);
    // Only after the slot was read: at pair 3 this fills in pair 11, and 11 % 8 is slot 3 again.
    hashAhead(index + qsizetype(kAhead));
}

void FolderModel::hashAhead(qsizetype index) const
{
    if (!pairKnown(index))
        return;
    ahead_[size_t(index) % kAhead] = {index, plan_.names->prefetch((*pairs_)[index].newName)};
    plan_.names->prefetchFile(listed_[first_ + index]);
}

FolderModel::ResolvedPath FolderModel::resolve(const char* path) const
{
    ResolvedPath p;
    QByteArrayView whole(path);
    if (pairKnown(at_)) {
        const RenamePair& pair = (*pairs_)[at_];
        // Compared by text, so a call with some other name, such as a temporary one, sets neither
        // flag and takes the plain lookup.
        p.listedAt = whole == pair.oldName;
        // Its hash is that of the whole name, which is its last part only without a "/".
        p.newAt = whole == pair.newName && !pair.newName.contains('/');
    }
    // The size check leaves out "/" itself, which `dots` covers.
    p.asFolder = whole.size() > 1 && whole.endsWith('/');
    const PathParts parts = SplitPath(whole);
    p.slash = parts.inFolder;
    p.last = parts.last;
    p.dots = p.last == "." || p.last == ".." || p.last == "/" || p.last.isEmpty();
    p.folder = parts.inFolder ? folderAt(parts.folder) : &plan_;
    p.error = p.folder->error;
    return p;
}

// The folder that `path`, relative to the plan's folder, leads to; the plan's own when it leads
// back there, by whatever way.
FolderModel::ReachedFolder* FolderModel::folderAt(QByteArrayView path) const
{
    const QByteArray key = path.toByteArray();
    // Failures are kept under their path too: a folder that could not be opened or read gives the
    // same error to each later call, without another try.
    if (ReachedFolder* known = byPath_.value(key))
        return known;
    auto folder = std::make_unique<ReachedFolder>();
    folder->own.reset(::openat(plan_.fd, key.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ReachedFolder* found = folder.get();
    if (!folder->own.isOpen()) {
        folder->error = errno;
    } else {
        folder->fd = folder->own.get();
        folder->facts = FolderFacts::Of(folder->fd);
        folder->error = folder->facts.error;
        const auto same = [&](const ReachedFolder& other) {
            return other.facts.device == folder->facts.device && other.facts.inode == folder->facts.inode;
        };
        if (folder->error == 0 && same(plan_)) {
            // Two paths to one folder must share one table. With "sub" and "link" leading to the
            // same place, a name given through the first would otherwise still look free through
            // the second.
            found = &plan_;
        } else if (folder->error == 0) {
            for (const auto& other : folders_) {
                if (other->error == 0 && same(*other))
                    found = other.get();
            }
            if (found == folder.get()) {
                folder->ownNames = std::make_unique<FolderNames>();
                folder->names = folder->ownNames.get();
                // Whether case counts is asked of this folder, as it may lie on another file
                // system than the plan's.
                folder->error =
                    folder->names->read(folder->fd, FileSystemRules::Of(folder->fd).caseSensitive(), stop_);
            }
        }
    }
    // Kept only when it is a folder not met before, or one that failed. The pointers in byPath_
    // stay good while the vector grows, since it moves the unique_ptrs and not the folders.
    if (found == folder.get())
        folders_.push_back(std::move(folder));
    byPath_.insert(key, found);
    return found;
}

// Gives the entry that holds the name now, in whatever spelling the folder takes for the same, or
// kNone. `exact` gets the entry spelled just so, present or gone, which give() needs to use it
// again.
qsizetype FolderModel::lookup(const ResolvedPath& p, qsizetype* exact) const
{
    FolderNames& names = *p.folder->names;
    if (p.listedAt && p.folder == &plan_) {
        const qsizetype listed = listed_[first_ + at_];
        if (exact)
            *exact = listed;
        // A listed name that had no entry when the list was looked up may have got one during the
        // run, so when `exact` is wanted the search below goes by the name and sets it anew.
        if (listed >= 0 || !exact)
            return names.findListed(p.last, listed);
    }
    // The hash was worked out for the new name of the current pair, and without a "/" the folder
    // is the plan's.
    if (p.newAt && !p.slash)
        return names.find(p.last, newNameHash_, exact);
    return names.find(p.last, exact);
}

int FolderModel::fileOf(const ResolvedPath& p, qsizetype entry, NamedFile& file) const
{
    return p.folder->names->file(entry, p.last, file);
}

// The kernel's may_delete: taking a name out of its folder.
int FolderModel::mayDelete(const ResolvedPath& p, const NamedFile& file) const
{
    const FolderFacts& facts = p.folder->facts;
    if (facts.writeError != 0)
        return facts.writeError;
    if (facts.appendOnly)
        return EPERM;
    // In a sticky folder only the owner of a file, or of the folder, moves it.
    if (facts.sticky && user_ != 0 && user_ != facts.owner && file.owner != user_)
        return EPERM;
    return file.locked ? EPERM : 0;
}

// Gives `file` the name of `to`, where `exact` is that spelling's entry.
void FolderModel::give(const ResolvedPath& to, qsizetype exact, const NamedFile& file) const
{
    // The table may leave out a new name that no listed name asks for, which keeps it small. That
    // holds only for the current pair's plain new name; others, such as temporary names or names
    // in other folders, are added in any case.
    to.folder->names->add(to.last, exact, file, to.slash || !to.newAt);
}

int FolderModel::move(const char* oldName, const char* newName, bool noReplace) const
{
    const ResolvedPath from = resolve(oldName);
    if (from.error != 0)
        return from.error;
    const ResolvedPath to = resolve(newName);
    if (to.error != 0)
        return to.error;
    if (from.folder->facts.mount != to.folder->facts.mount)
        return EXDEV;
    if (from.dots)
        return EBUSY;
    if (to.dots)
        return noReplace ? EEXIST : EBUSY;
    if (from.folder->facts.readOnly)
        return EROFS;
    const qsizetype source = lookup(from);
    if (source == FolderNames::kNone)
        return ENOENT;
    qsizetype exact = FolderNames::kNone;
    // The two differ where case does not count: with "A.txt" in the folder and "a.txt" asked for,
    // `holder` is the entry of "A.txt" and `exact` stays kNone. With `noReplace` this is EEXIST
    // even when the holder is the file being moved.
    const qsizetype holder = lookup(to, &exact);
    if (noReplace && holder != FolderNames::kNone)
        return EEXIST;
    NamedFile moved;
    if (const int error = fileOf(from, source, moved); error != 0)
        return error;
    if (!moved.identity.folder && (from.asFolder || to.asFolder))
        return ENOTDIR;
    NamedFile held;
    if (holder != FolderNames::kNone) {
        if (const int error = fileOf(to, holder, held); error != 0)
            return error;
        // A rename onto the file itself does nothing, whatever its spelling.
        if (held.identity.device == moved.identity.device && held.identity.inode == moved.identity.inode) {
            // One entry under another spelling, as "a.txt" to "A.txt" where case does not count:
            // the name changes its spelling. Two hard links to one file are two entries, and both
            // names stay.
            if (holder == source && from.folder == to.folder && from.last != to.last) {
                from.folder->names->remove(source);
                give(to, exact, moved);
            }
            return 0;
        }
        if (held.identity.folder && !moved.identity.folder)
            return EISDIR;
        if (!held.identity.folder && moved.identity.folder)
            return ENOTDIR;
        if (held.identity.folder && !held.madeHere)
            return ENOTEMPTY;
    }
    if (const int error = mayDelete(from, moved); error != 0)
        return error;
    // A free name is only added, so an append-only folder takes it; a taken one also has to be
    // removed, which mayDelete decides.
    if (const int error = holder != FolderNames::kNone ? mayDelete(to, held) : to.folder->facts.writeError;
        error != 0)
        return error;
    // Asked after the other checks, so a taken name tells EEXIST and not EINVAL also where the
    // flag is not supported.
    if (noReplace && !rules_.takesNoReplaceFlag())
        return EINVAL;
    // Both names go before the new one is given: `holder` is often the same entry as `exact`, and
    // removing it afterwards would take away the name just given. `moved` is a copy, so it
    // outlives its old entry.
    from.folder->names->remove(source);
    if (holder != FolderNames::kNone)
        to.folder->names->remove(holder);
    give(to, exact, moved);
    return 0;
}

int FolderModel::makeLink(const char* oldName, const char* newName) const
{
    const ResolvedPath from = resolve(oldName);
    if (from.error != 0)
        return from.error;
    const qsizetype source = from.dots ? FolderNames::kNone : lookup(from);
    if (source == FolderNames::kNone)
        return ENOENT;
    const ResolvedPath to = resolve(newName);
    if (to.error != 0)
        return to.error;
    qsizetype exact = FolderNames::kNone;
    // Any holder refuses the link, the source under another spelling included, as a link never
    // replaces a name.
    if (to.dots || lookup(to, &exact) != FolderNames::kNone)
        return EEXIST;
    if (to.asFolder)
        return ENOENT;
    if (to.folder->facts.readOnly)
        return EROFS;
    if (from.folder->facts.mount != to.folder->facts.mount)
        return EXDEV;
    if (to.folder->facts.writeError != 0)
        return to.folder->facts.writeError;
    NamedFile file;
    if (const int error = fileOf(from, source, file); error != 0)
        return error;
    if (file.locked || !rules_.takesHardLinks() || file.identity.folder)
        return EPERM;
    ++file.identity.links;
    give(to, exact, file);
    return 0;
}

int FolderModel::remove(const char* name, bool folder) const
{
    const ResolvedPath p = resolve(name);
    if (p.error != 0)
        return p.error;
    if (p.dots)
        return folder ? EBUSY : EISDIR;
    // Before the lookup, so on a read-only volume even a missing name gives EROFS.
    if (p.folder->facts.readOnly)
        return EROFS;
    qsizetype entry;
    NamedFile file;
    if (const int error = existing(p, entry, file); error != 0)
        return error;
    if (file.identity.folder != folder)
        return folder ? ENOTDIR : EISDIR;
    if (const int error = mayDelete(p, file); error != 0)
        return error;
    if (folder && !file.madeHere)
        return ENOTEMPTY;
    // The entry is only marked gone; giving the same spelling again brings it back through
    // `exact`.
    p.folder->names->remove(entry);
    return 0;
}

int FolderModel::create(const char* name, bool folder, FileIdentity& made) const
{
    const ResolvedPath p = resolve(name);
    if (p.error != 0)
        return p.error;
    qsizetype exact = FolderNames::kNone;
    if (p.dots || lookup(p, &exact) != FolderNames::kNone)
        return EEXIST;
    if (p.asFolder && !folder)
        return EISDIR;
    if (p.folder->facts.readOnly)
        return EROFS;
    if (p.folder->facts.writeError != 0)
        return p.folder->facts.writeError;
    NamedFile file;
    file.identity.device = p.folder->facts.device;
    // Counts down from the highest number, so each made file gets its own. move() tells files
    // apart by device and inode, and two files with one number would pass for the same.
    file.identity.inode = --madeInode_; // numbers no file of the disk has yet
    // A new folder has two links, its name and its own ".".
    file.identity.links = folder ? 2 : 1;
    file.identity.folder = folder;
    file.identity.emptyFile = !folder;
    file.owner = user_;
    file.madeHere = true;
    // Keeps the table from looking the file up on disk, where it does not exist.
    file.known = true;
    give(p, exact, file);
    made = file.identity;
    return 0;
}
