#include "DryRun.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "NameCase.h"
#include "NameText.h"
#include "RenameNoReplace.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr long kFuseMagic = 0x65735546;
// The kernel hands FUSE file systems names up to this long; they judge them themselves.
constexpr qsizetype kFuseNameMax = 1024;

// Where a folder is, and what a rename in it needs.
struct FolderFacts
{
    int error = 0; // of getting there; nothing else is known then
    dev_t device = 0;
    ino_t inode = 0;
    quint64 mount = 0; // a rename never crosses mounts, bind mounts of one disk included
    bool readOnly = false;
    int writeError = 0; // why this user may not change the folder, 0 when it may
    bool sticky = false;
    uid_t owner = 0;
    // The folder's modification time in nanoseconds, which changes with its names; none where the
    // file system does not tell it.
    std::optional<qint64> modified;
};

// A name as a key of the folder's tables. Qt's own hash of bytes is built to withstand keys chosen
// against it and costs more than the rest of a lookup; the preview looks up every new name at each
// keystroke. This one takes eight bytes a step, from the process's random seed.
struct NameKey
{
    QByteArrayView bytes;
    friend bool operator==(NameKey a, NameKey b) noexcept { return a.bytes == b.bytes; }
};

size_t qHash(NameKey key, size_t seed) noexcept
{
    const char* at = key.bytes.data();
    qsizetype left = key.bytes.size();
    quint64 hash = quint64(seed) ^ (quint64(left) * 0x9e3779b97f4a7c15ULL);
    quint64 word = 0;
    for (; left >= 8; left -= 8, at += 8) {
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * 0xbf58476d1ce4e5b9ULL;
        hash ^= hash >> 29;
    }
    word = 0;
    if (left > 0)
        std::memcpy(&word, at, size_t(left));
    hash = (hash ^ word) * 0x94d049bb133111ebULL;
    return size_t(hash ^ (hash >> 31));
}

// The folder's names by their bytes, for lookups that mostly find nothing (the preview looks up
// every new name at each keystroke): a flat table of each entry's hash and index, where a name is
// compared only when the hashes agree. Qt's hash compares the name of every entry it passes. The
// names themselves are the caller's, given by entry.
class NameTable
{
public:
    static constexpr qsizetype kNone = -1;

    // Empty, with room for `names` without growing.
    void reset(qsizetype names)
    {
        size_t size = kSmallest;
        while (size < size_t(2 * names))
            size *= 2;
        slots_.assign(size, Slot{});
        count_ = 0;
    }

    static quint32 HashOf(QByteArrayView name)
    {
        return quint32(qHash(NameKey{name}, QHashSeed::globalSeed()));
    }

    // Asks for the slot of a name that will be looked up soon, so that the lookup does not wait.
    void prefetch(quint32 hash) const
    {
        // Without a branch for the empty table: GCC drops a prefetch that is all a branch does.
        const size_t size = slots_.size();
        __builtin_prefetch(slots_.data() + (hash & (size - (size != 0))));
    }

    template <typename NameOf> qsizetype find(QByteArrayView name, NameOf nameOf) const
    {
        return find(name, HashOf(name), nameOf);
    }

    // `hash` is HashOf(name).
    template <typename NameOf> qsizetype find(QByteArrayView name, quint32 hash, NameOf nameOf) const
    {
        if (slots_.empty())
            return kNone;
        for (size_t i = hash & mask(); slots_[i].entry != kEmpty; i = (i + 1) & mask()) {
            if (slots_[i].hash == hash && nameOf(slots_[i].entry) == name)
                return slots_[i].entry;
        }
        return kNone;
    }

    // `name` is not in the table yet.
    void insert(QByteArrayView name, qsizetype entry)
    {
        if (2 * (count_ + 1) > qsizetype(slots_.size()))
            grow();
        place(Slot{HashOf(name), qint32(entry)});
        ++count_;
    }

    template <typename NameOf> void remove(QByteArrayView name, NameOf nameOf)
    {
        if (slots_.empty())
            return;
        const quint32 hash = HashOf(name);
        size_t hole = hash & mask();
        for (; slots_[hole].entry != kEmpty; hole = (hole + 1) & mask()) {
            if (slots_[hole].hash == hash && nameOf(slots_[hole].entry) == name)
                break;
        }
        if (slots_[hole].entry == kEmpty)
            return;
        slots_[hole] = Slot{};
        --count_;
        // The names after it that it kept from their own slots move back, so that no lookup stops
        // short of them.
        for (size_t i = (hole + 1) & mask(); slots_[i].entry != kEmpty; i = (i + 1) & mask()) {
            const size_t home = slots_[i].hash & mask();
            if (((i - home) & mask()) >= ((i - hole) & mask())) {
                slots_[hole] = slots_[i];
                slots_[i] = Slot{};
                hole = i;
            }
        }
    }

private:
    static constexpr qint32 kEmpty = -1;
    static constexpr size_t kSmallest = 16;
    struct Slot
    {
        quint32 hash = 0;
        qint32 entry = kEmpty;
    };

    size_t mask() const { return slots_.size() - 1; }

    void place(Slot slot)
    {
        size_t i = slot.hash & mask();
        while (slots_[i].entry != kEmpty)
            i = (i + 1) & mask();
        slots_[i] = slot;
    }

    void grow()
    {
        const std::vector<Slot> old = std::exchange(slots_, {});
        slots_.assign(std::max(kSmallest, 2 * old.size()), Slot{});
        for (const Slot& slot : old) {
            if (slot.entry != kEmpty)
                place(slot);
        }
    }

    std::vector<Slot> slots_;
    qsizetype count_ = 0;
};

FolderFacts FactsOf(int dirFd, const char* path)
{
    FolderFacts facts;
    struct statx info;
    if (::statx(dirFd, path, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &info) != 0) {
        facts.error = errno;
        return facts;
    }
    if (!S_ISDIR(info.stx_mode)) {
        facts.error = ENOTDIR;
        return facts;
    }
    facts.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    facts.inode = info.stx_ino;
    facts.mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : quint64(facts.device);
    facts.sticky = info.stx_mode & S_ISVTX;
    facts.owner = info.stx_uid;
    if (info.stx_mask & STATX_MTIME)
        facts.modified = qint64(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
    const FileDescriptor folder(::openat(dirFd, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct statvfs volume;
    facts.readOnly = folder.isOpen() && ::fstatvfs(folder.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
    // Write and search permission are what removing and adding a name take.
    if (!facts.readOnly && ::faccessat(dirFd, path, W_OK | X_OK, AT_EACCESS) != 0 && errno != EROFS)
        facts.writeError = errno;
    return facts;
}

// The names of the plan's folder as the batch meets them one after the other: its entries as read
// now, less those that earlier renames take away, plus those that they bring. Lookups follow the
// folder's own rule for case: on a file system that does not tell case apart, a name is found by
// any spelling of it.
class FolderNames
{
    struct Entry
    {
        QByteArrayView name;
    };

    auto nameOf() const
    {
        return [this](qsizetype entry) {
            return entries_[entry].name;
        };
    }

public:
    static constexpr qsizetype kNone = -1;
    static constexpr qsizetype kUnknown = -2;   // something holds the name that was not read as an entry
    static constexpr qsizetype kNulInName = -3; // of entriesOf(): a name no file can have

    // Reads the folder open at `dirFd`, in place of anything read before.
    int read(int dirFd)
    {
        *this = FolderNames();
        dirFd_ = dirFd;
        const FileDescriptor readable(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!readable.isOpen())
            return errno;
        FolderEntries entries(readable.get());
        QList<qsizetype> starts;
        while (entries.next()) {
            starts.append(arena_.size());
            arena_.append(entries.name()).append('\0');
        }
        if (entries.error() != 0)
            return entries.error();
        // Views into the arena are taken once it has stopped growing.
        entries_.reserve(starts.size());
        present_.reserve(size_t(starts.size()));
        exact_.reset(starts.size());
        for (const qsizetype start : std::as_const(starts)) {
            const QByteArrayView name(arena_.constData() + start);
            exact_.insert(name, entries_.size());
            entries_.append({name});
            present_.push_back(true);
        }
        caseless_ = findCaseless();
        if (caseless_) {
            for (qsizetype i = 0; i < entries_.size(); ++i)
                addSpellings(i);
        }
        readCount_ = entries_.size();
        return 0;
    }

    // Back to the names as read, forgetting a run's renames; while the names that the run gave are
    // still valid. Where case does not count, the lookups by spelling would have to forget them
    // too: such a folder is not kept but read again.
    bool forgetRenames()
    {
        if (caseless_)
            return false;
        for (qsizetype i = readCount_; i < entries_.size(); ++i)
            exact_.remove(entries_[i].name, nameOf());
        entries_.resize(readCount_);
        present_.assign(size_t(readCount_), true);
        return true;
    }

    // To look up names that no entry holds in the folder open at `dirFd`.
    void lookIn(int dirFd) { dirFd_ = dirFd; }

    // Readies the lookup of a name that comes soon; gives its hash, for find().
    quint32 prefetch(QByteArrayView name) const
    {
        const quint32 hash = NameTable::HashOf(name);
        exact_.prefetch(hash);
        return hash;
    }

    bool caseless() const { return caseless_; }
    QByteArrayView name(qsizetype entry) const { return entries_[entry].name; }

    // The entry that a lookup of `name` finds now, kNone when the name is free. `exactEntry`, when
    // given, receives the entry spelled exactly so, present or gone, for add().
    qsizetype find(QByteArrayView name, qsizetype* exactEntry = nullptr) const
    {
        return find(name, NameTable::HashOf(name), exactEntry);
    }

    // `hash` is NameTable::HashOf(name), as prefetch() gave it.
    qsizetype find(QByteArrayView name, quint32 hash, qsizetype* exactEntry = nullptr) const
    {
        const qsizetype exact = exact_.find(name, hash, nameOf());
        if (exactEntry)
            *exactEntry = exact;
        if (exact != kNone && present_[exact])
            return exact;
        if (!caseless_)
            return kNone;
        bool known = exact != kNone;
        for (const qsizetype entry : spellingsOf(name, known)) {
            if (present_[entry])
                return entry;
        }
        // Only the file system knows every rule it has (casefolded ext4 also ignores how accented
        // letters are composed): a name it finds that matches no entry, present or gone, holds it.
        if (!known && !IsAscii(name)) {
            struct stat info;
            const QByteArray terminated = name.toByteArray();
            if (::fstatat(dirFd_, terminated.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                return kUnknown;
        }
        return kNone;
    }

    // Whether `entry` is the only one that a lookup of `name` could find now.
    bool onlyHolder(QByteArrayView name, qsizetype entry) const
    {
        const qsizetype exact = exact_.find(name, nameOf());
        if (exact != kNone && exact != entry && present_[exact])
            return false;
        bool known = false;
        for (const qsizetype other : spellingsOf(name, known)) {
            if (other != entry && present_[other])
                return false;
        }
        return true;
    }

    void remove(qsizetype entry)
    {
        if (entry >= 0)
            present_[entry] = false;
    }

    // The entry of each listed name, looked up once: kNone for a name that is no entry of the
    // folder (gone since the list read it, or listed from another folder by a mask with a folder
    // part), which a later file may look up after an earlier rename gave it; kNulInName for a name
    // with a NUL byte. The names must stay valid as long as this object is used.
    QList<qsizetype> entriesOf(const QByteArrayList& names)
    {
        expected_.clear();
        QList<qsizetype> found(names.size(), kNone);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArrayView name(names[i]);
            if (name.contains('\0')) {
                found[i] = kNulInName;
                continue;
            }
            found[i] = exact_.find(name, nameOf());
            if (found[i] == kNone)
                expected_.insert(NameKey{name});
        }
        return found;
    }

    // What a lookup of a listed name finds now, from its entry as entriesOf() gave it.
    qsizetype findListed(QByteArrayView name, qsizetype entry) const
    {
        if (entry != kNone && !caseless_)
            return present_[entry] ? entry : kNone;
        return find(name);
    }

    // `name` must stay valid as long as this object is used; `exact` is the entry that find()
    // gave for it as `exactEntry`, with no add() since.
    void add(QByteArrayView name, qsizetype exact)
    {
        if (exact != kNone) {
            present_[exact] = true;
            return;
        }
        // A name given that no later lookup asks for needs no keeping: new names differ from one
        // another by their numbers, so only a listed name can ask for one. Another spelling could
        // find it where case does not count.
        if (!caseless_ && (expected_.isEmpty() || !expected_.contains(NameKey{name})))
            return;
        exact_.insert(name, entries_.size());
        entries_.append({name});
        present_.push_back(true);
        if (caseless_)
            addSpellings(entries_.size() - 1);
    }

private:
    // Found by either key, as SameInAnyCase counts spellings one name loosely.
    void addSpellings(qsizetype entry)
    {
        if (const std::optional<CaseKeys> keys = CaseKeysOf(entries_[entry].name)) {
            folded_[keys->folded].append(entry);
            upper_[keys->upper].append(entry);
        }
    }

    // Every entry, present or gone, that `name` is one with in some case; `known` becomes true
    // when there is one.
    QList<qsizetype> spellingsOf(QByteArrayView name, bool& known) const
    {
        QList<qsizetype> found;
        const std::optional<CaseKeys> keys = CaseKeysOf(name);
        if (!keys)
            return found;
        found = folded_.value(keys->folded) + upper_.value(keys->upper);
        known = known || !found.isEmpty();
        return found;
    }

    // A folder tells case apart unless another spelling of one of its names finds something. One
    // look, at a name whose other spelling is not an entry of its own.
    bool findCaseless() const
    {
        for (const Entry& entry : entries_) {
            const std::optional<QByteArray> spelling = OtherCaseSpelling(entry.name);
            if (!spelling || exact_.find(*spelling, nameOf()) != kNone)
                continue;
            struct stat info;
            return ::fstatat(dirFd_, spelling->constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        }
        return false;
    }

    int dirFd_ = -1;
    QByteArray arena_;
    QList<Entry> entries_;
    // Whether each entry's name is there now, apart from the entries: the preview asks it for every
    // listed file at each keystroke, and these lie close together.
    std::vector<bool> present_;
    qsizetype readCount_ = 0; // the entries read; those after them were given by a run
    NameTable exact_;
    QSet<NameKey> expected_;
    bool caseless_ = false;
    QHash<QString, QList<qsizetype>> folded_;
    QHash<QString, QList<qsizetype>> upper_;
};

// A name's length as the file system judges it: bytes, or UTF-16 units on the FUSE file systems
// of other systems' disks (exFAT, NTFS, FAT), which hold 255 of them whatever their bytes.
bool TooLong(QByteArrayView name, bool fuse)
{
    if (!fuse)
        return name.size() > NAME_MAX;
    if (name.size() > kFuseNameMax)
        return true;
    const std::optional<QString> text = DecodedName(name);
    return text ? text->size() > NAME_MAX : name.size() > NAME_MAX;
}

// Whether a folder whose modification time is `modified` can have changed since `readAt` without
// changing that time. File systems keep the time in steps of the kernel's clock tick, or of two
// seconds on FAT: a second change within the step of the first leaves it as it was.
bool MayChangeUnseen(qint64 modified, const timespec& readAt)
{
    constexpr qint64 kLongestStep = 2'000'000'000;
    return qint64(readAt.tv_sec) * 1000000000 + readAt.tv_nsec - modified <= kLongestStep;
}

} // namespace

// What the dry run read of its folder, kept for the next run in it as long as the folder's identity
// and modification time say that its names are the same.
struct DryRunner::Kept
{
    FolderNames names;
    bool valid = false; // `names` hold the folder's entries, and no run's renames
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<qint64> modified;
    QByteArrayList listedNames; // the names that `listed` holds the entries of
    QList<qsizetype> listed;

    // The names of the folder open at `dirFd`, read again unless those kept still hold.
    int update(int dirFd, const FolderFacts& facts)
    {
        if (valid && facts.device == device && facts.inode == inode && facts.modified == modified) {
            names.lookIn(dirFd);
            return 0;
        }
        valid = false;
        listedNames.clear();
        timespec readAt{};
        ::clock_gettime(CLOCK_REALTIME, &readAt);
        if (const int error = names.read(dirFd); error != 0)
            return error;
        device = facts.device;
        inode = facts.inode;
        modified = facts.modified;
        valid = modified && !MayChangeUnseen(*modified, readAt);
        return 0;
    }

    // Each listed name's entry, looked up again only for other names than last time.
    const QList<qsizetype>& entriesOf(const QList<RenamePair>& pairs)
    {
        const auto same = [&] {
            if (listedNames.size() != pairs.size())
                return false;
            for (qsizetype i = 0; i < pairs.size(); ++i) {
                const QByteArray& kept = listedNames[i];
                const QByteArray& now = pairs[i].oldName;
                // The list's own names, shared as long as it was not read again.
                if (kept.size() != now.size() || (kept.constData() != now.constData() && kept != now))
                    return false;
            }
            return true;
        };
        if (!same()) {
            listedNames.clear();
            listedNames.reserve(pairs.size());
            for (const RenamePair& pair : pairs)
                listedNames.append(pair.oldName);
            listed = names.entriesOf(listedNames);
        }
        return listed;
    }
};

namespace {

class Simulation
{
public:
    // The plan's names are moved into the results.
    Simulation(RenamePlan& plan, QList<RenameResult>& results, DryRunner::Kept& kept)
        : plan_(plan), results_(results), kept_(kept), names_(kept.names)
    {}

    void run()
    {
        results_.reserve(plan_.pairs.size());
        const int openError = open();
        // Each new name's place in the folder's table is asked for a few names ahead: the table is
        // larger than the cache, and a lookup would wait for the memory each time.
        const QList<RenamePair>& pairs = plan_.pairs;
        const auto hashAhead = [&](qsizetype i) {
            if (i < pairs.size())
                newNameHashes_[size_t(i) % kAhead] = names_.prefetch(pairs[i].newName);
        };
        for (qsizetype i = 0; i < qsizetype(kAhead); ++i)
            hashAhead(i);
        for (RenamePair& pair : plan_.pairs) {
            ++at_;
            newNameHash_ = newNameHashes_[size_t(at_) % kAhead];
            hashAhead(at_ + qsizetype(kAhead));
            RenameResult& result = results_.emplace_back();
            int error = 0;
            if (pair.newName.isEmpty()) {
                error = ENAMETOOLONG;
            } else if (openError != 0) {
                error = openError;
            } else {
                bool sourceThere = true;
                error = predict(pair, sourceThere);
                result.sourceMissing = error == ENOENT && !sourceThere;
                // The names the folder's table was given stay where they are.
                result.newName = std::move(pair.newName);
            }
            result.oldName = std::move(pair.oldName);
            result.renamed = error == 0;
            if (error != 0) {
                result.error = error;
                result.reason = reason(error);
            }
        }
        MarkHolders(results_);
    }

private:
    // Why a pair that has a new name cannot be renamed, 0 when it can be.
    int predict(const RenamePair& pair, bool& sourceThere)
    {
        const QByteArray& oldName = pair.oldName;
        const QByteArray& newName = pair.newName;
        const qsizetype listed = (*listed_)[at_];
        if (listed == FolderNames::kNulInName)
            return EINVAL;
        const qsizetype source = names_.findListed(oldName, listed);
        sourceThere = source != FolderNames::kNone;
        // The run only checks that the file is there.
        if (newName == oldName)
            return sourceThere ? 0 : ENOENT;
        if (newName.contains('\0'))
            return EINVAL;
        if (newName.size() >= PATH_MAX)
            return ENAMETOOLONG;

        // A closing "/" asks for a folder: a name that is there is taken all the same, a free one
        // refuses a file.
        QByteArrayView target(newName);
        const bool asFolder = target.endsWith('/');
        while (target.endsWith('/'))
            target.chop(1);
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArrayView last = target.sliced(slash + 1);
        const FolderFacts* other = nullptr;
        if (slash >= 0) {
            other = &otherFolder(target.first(slash > 0 ? slash : 1)); // "/" itself for the root
            if (other->error != 0)
                return other->error;
            if (other->device == folder_.device && other->inode == folder_.inode)
                other = nullptr; // a way back into the plan's own folder
        }
        const bool crossing = other && other->mount != folder_.mount;

        // Whether the new name is taken now: 0, EEXIST, or a change of spelling that is done.
        bool spelling = false;
        qsizetype exactHolder = FolderNames::kNone;
        const auto taken = [&]() -> int {
            if (other) {
                const QByteArray path = target.toByteArray();
                struct stat info;
                return arrivals_.contains(path) ||
                               ::fstatat(dirFd_.get(), path.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                           ? EEXIST
                           : 0;
            }
            const qsizetype holder = last.size() == newName.size()
                                         ? names_.find(last, newNameHash_, &exactHolder)
                                         : names_.find(last, &exactHolder);
            if (holder == FolderNames::kNone)
                return 0;
            // The rule of SpellingOnly, against the names as the batch will find them.
            spelling = slash < 0 && !asFolder && names_.caseless() && source >= 0 && holder == source &&
                       SameInAnyCase(oldName, newName, false) && names_.onlyHolder(last, source);
            return spelling ? 0 : EEXIST;
        };

        int error = 0;
        if (!claimFirst_) {
            // In the order the kernel checks a rename: both paths, their mounts, the disk, the
            // file, the new name, then the permissions.
            if (crossing)
                return EXDEV;
            if (folder_.readOnly)
                return EROFS;
            if (!sourceThere)
                return ENOENT;
            if (TooLong(last, fuse_))
                return ENAMETOOLONG;
            if ((error = taken()) != 0)
                return error;
            if (asFolder && !spelling)
                return ENOTDIR;
            if ((error = permission(source, other)) != 0)
                return error;
        } else {
            // By a claim: the new name is made first, then the file is renamed onto it.
            if ((error = taken()) != 0)
                return error;
            if (!spelling) {
                if (TooLong(last, fuse_))
                    return ENAMETOOLONG;
                if (folder_.readOnly)
                    return EROFS;
                if (const int refused = other ? other->writeError : folder_.writeError; refused != 0)
                    return refused;
                if (!sourceThere)
                    return ENOENT;
                if (crossing)
                    return EXDEV;
                if ((error = permission(source, other)) != 0)
                    return error;
            }
        }

        names_.remove(source);
        if (!other)
            names_.add(last, exactHolder); // taken() looked it up
        else
            arrivals_.insert(target.toByteArray());
        // The run remembers the way that first moved a file; where the file system takes neither
        // the flag nor hard links, case-insensitive FUSE file systems of other systems' disks
        // (exFAT, FAT), that is the claim, and each later file starts with it.
        if (!spelling && fuse_ && names_.caseless())
            claimFirst_ = true;
        return 0;
    }

    int open()
    {
        if (plan_.folder.contains('\0'))
            return EINVAL;
        dirFd_.reset(::open(plan_.folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!dirFd_.isOpen())
            return errno;
        folder_ = FactsOf(dirFd_.get(), ".");
        struct statfs volume;
        fuse_ = ::fstatfs(dirFd_.get(), &volume) == 0 && volume.f_type == kFuseMagic;
        if (folder_.error != 0)
            return folder_.error;
        if (const int error = kept_.update(dirFd_.get(), folder_); error != 0)
            return error;
        listed_ = &kept_.entriesOf(plan_.pairs);
        return 0;
    }

    const FolderFacts& otherFolder(QByteArrayView path)
    {
        const QByteArray key = path.toByteArray();
        auto found = others_.find(key);
        if (found == others_.end())
            found = others_.insert(key, FactsOf(dirFd_.get(), key.constData()));
        return *found;
    }

    // What taking the name from the plan's folder and giving one in the target's asks of this user.
    int permission(qsizetype source, const FolderFacts* other) const
    {
        if (folder_.writeError != 0)
            return folder_.writeError;
        // In a sticky folder only the owner of a file, or of the folder, moves it.
        if (folder_.sticky && user_ != 0 && user_ != folder_.owner && source >= 0) {
            struct stat info;
            const QByteArray name = names_.name(source).toByteArray();
            if (::fstatat(dirFd_.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                info.st_uid != user_)
                return EPERM;
        }
        return other ? other->writeError : 0;
    }

    const QString& reason(int error)
    {
        if (error != reasonError_) {
            reasonError_ = error;
            reason_ = QString::fromLocal8Bit(std::strerror(error));
        }
        return reason_;
    }

    RenamePlan& plan_;
    QList<RenameResult>& results_;
    DryRunner::Kept& kept_;
    FolderNames& names_;
    FileDescriptor dirFd_;
    FolderFacts folder_;
    bool fuse_ = false;
    uid_t user_ = ::geteuid();
    bool claimFirst_ = false;                  // the run starts each file with the claim
    const QList<qsizetype>* listed_ = nullptr; // each listed name's entry
    qsizetype at_ = -1;                        // the pair being predicted
    static constexpr size_t kAhead = 8;
    std::array<quint32, kAhead> newNameHashes_{}; // of the pairs from at_ on
    quint32 newNameHash_ = 0;                     // of the pair being predicted's whole new name
    QHash<QByteArray, FolderFacts> others_;
    QSet<QByteArray> arrivals_; // names given in other folders, by their paths
    int reasonError_ = 0;
    QString reason_;
};

} // namespace

DryRunner::DryRunner() : kept_(std::make_unique<Kept>()) {}

DryRunner::~DryRunner() = default;

void DryRunner::forget()
{
    kept_ = std::make_unique<Kept>();
}

QList<RenameResult> DryRunner::run(const RenamePlan& plan)
{
    return run(RenamePlan(plan));
}

QList<RenameResult> DryRunner::run(RenamePlan&& plan)
{
    QList<RenameResult> results;
    // An empty batch opens no folder.
    if (plan.pairs.isEmpty())
        return results;
    try {
        Simulation(plan, results, *kept_).run();
    } catch (...) {
        kept_->valid = false;
        throw;
    }
    // Forgotten while the results still hold the names that the renames gave.
    kept_->valid = kept_->valid && kept_->names.forgetRenames();
    return results;
}

QList<RenameResult> DryRun(const RenamePlan& plan)
{
    return DryRunner().run(plan);
}

QList<RenameResult> DryRun(RenamePlan&& plan)
{
    return DryRunner().run(std::move(plan));
}
