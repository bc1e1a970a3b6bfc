#include "DryRun.h"

#include "FileDescriptor.h"
#include "FileSystemRules.h"
#include "FolderEntries.h"
#include "FolderHandle.h"
#include "NameCase.h"
#include "NameText.h"
#include "PathParts.h"
#include "RenameNoReplace.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The dry run is the batch itself, RenameRun and its chain of RenameNoReplace, run through the
// RenameCalls seam against a model of the folders it touches: what the batch decides, it decides
// here by the same code. The model plays the system: the entries each folder holds, what each
// name is (its identity, whether it is a folder, whether it may be moved), and the order in which
// the kernel checks a call. What a file system takes as a name is FileSystemRules', which
// RenameRun asks before each move in the batch as here.

namespace {

// Where a folder is, and what a change in it needs.
struct FolderFacts
{
    int error = 0; // of getting there; nothing else is known then
    dev_t device = 0;
    ino_t inode = 0;
    quint64 mount = 0; // a rename never crosses mounts, bind mounts of one disk included
    bool readOnly = false;
    int writeError = 0;      // why this user may not add or remove names, 0 when it may
    bool appendOnly = false; // names are added, never removed (chattr +a)
    bool sticky = false;
    uid_t owner = 0;
    // The folder's modification time in nanoseconds, which changes with its names; none where the
    // file system does not tell it.
    std::optional<qint64> modified;
};

// What a name leads to, as far as the batch's calls tell.
struct Node
{
    FileIdentity identity;
    uid_t owner = 0;
    bool locked = false;   // immutable or append-only: neither moved nor removed (chattr +i, +a)
    bool madeHere = false; // made by the run: an empty file or folder
    bool known = false;
};

Node NodeOf(const struct statx& info)
{
    Node node;
    node.identity = IdentityOf(info);
    node.owner = info.stx_uid;
    node.locked = info.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
    node.known = true;
    return node;
}

// What `name` in the folder open as `dirFd` leads to now (a link is not followed).
int LookAt(int dirFd, const char* name, Node& node)
{
    struct statx info;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &info) != 0)
        return errno;
    node = NodeOf(info);
    return 0;
}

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

FolderFacts FactsOf(int dirFd)
{
    FolderFacts facts;
    struct statx info;
    if (::statx(dirFd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &info) !=
        0) {
        facts.error = errno;
        return facts;
    }
    if (!S_ISDIR(info.stx_mode)) {
        facts.error = ENOTDIR;
        return facts;
    }
    const FileIdentity identity = IdentityOf(info);
    facts.device = identity.device;
    facts.inode = identity.inode;
    facts.mount = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : quint64(facts.device);
    facts.sticky = info.stx_mode & S_ISVTX;
    facts.owner = info.stx_uid;
    facts.appendOnly = info.stx_attributes & STATX_ATTR_APPEND;
    if (info.stx_mask & STATX_MTIME)
        facts.modified = qint64(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
    struct statvfs volume;
    facts.readOnly = ::fstatvfs(dirFd, &volume) == 0 && (volume.f_flag & ST_RDONLY);
    // Write and search permission are what removing and adding a name take; an immutable folder
    // refuses both, to its owner too.
    if (!facts.readOnly) {
        if (info.stx_attributes & STATX_ATTR_IMMUTABLE)
            facts.writeError = EPERM;
        else if (::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0 && errno != EROFS)
            facts.writeError = errno;
    }
    return facts;
}

// The names of one folder as the batch meets them one after the other: its entries as read, less
// those that earlier calls took away, plus those that they brought, each with what it leads to.
// Lookups follow the folder's own rule for case: on a file system that does not tell case apart,
// a name is found by any spelling of it.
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

    // Reads the folder open at `dirFd`, in place of anything read before. `caseSensitive` is what
    // its file system's rules say; where they cannot say, a look at another spelling tells. A
    // reading told to stop ends with ECANCELED.
    int read(int dirFd, std::optional<bool> caseSensitive, std::stop_token stop = {})
    {
        *this = FolderNames();
        dirFd_ = dirFd;
        const FileDescriptor readable(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!readable.isOpen())
            return errno;
        FolderEntries entries(readable.get());
        QList<qsizetype> starts;
        // A slow disk gives its entries slowly: a run that is no longer wanted stops reading.
        constexpr qsizetype kEntriesBetweenLooks = 4096;
        while (entries.next()) {
            if (starts.size() % kEntriesBetweenLooks == 0 && stop.stop_requested())
                return ECANCELED;
            starts.append(arena_.size());
            arena_.append(entries.name()).append('\0');
        }
        if (entries.error() != 0)
            return entries.error();
        // Views into the arena are taken once it has stopped growing.
        entries_.reserve(starts.size());
        present_.reserve(size_t(starts.size()));
        nodes_.reserve(size_t(starts.size()));
        exact_.reset(starts.size());
        for (const qsizetype start : std::as_const(starts)) {
            const QByteArrayView name(arena_.constData() + start);
            exact_.insert(name, entries_.size());
            entries_.append({name});
            present_.push_back(true);
            nodes_.emplace_back();
        }
        caseless_ = caseSensitive ? !*caseSensitive : findCaseless();
        if (caseless_) {
            for (qsizetype i = 0; i < entries_.size(); ++i)
                addSpellings(i);
        }
        readCount_ = entries_.size();
        return 0;
    }

    // Back to the names as read, forgetting a run's changes; while the names that the run gave are
    // still valid. Where case does not count, the lookups by spelling would have to forget them
    // too: such a folder is not kept but read again.
    bool forgetRenames()
    {
        if (caseless_)
            return false;
        for (qsizetype i = readCount_; i < entries_.size(); ++i)
            exact_.remove(entries_[i].name, nameOf());
        entries_.resize(readCount_);
        nodes_.resize(size_t(readCount_));
        // A read name that a run gave to another file leads to its own file again.
        for (auto it = replaced_.crbegin(); it != replaced_.crend(); ++it)
            nodes_[size_t(it->first)] = it->second;
        replaced_.clear();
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

    void prefetchNode(qsizetype entry) const
    {
        if (entry >= 0)
            __builtin_prefetch(nodes_.data() + entry);
    }

    bool caseless() const { return caseless_; }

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

    // What `entry` leads to, looked at once: 0, or the errno of the look. kUnknown is looked at
    // by `name` each time.
    int node(qsizetype entry, QByteArrayView name, Node& out)
    {
        if (entry == kUnknown) {
            const QByteArray terminated = name.toByteArray();
            return LookAt(dirFd_, terminated.constData(), out);
        }
        Node& kept = nodes_[size_t(entry)];
        if (!kept.known) {
            // Entries read from the folder end with a NUL in the arena.
            if (const int error = LookAt(dirFd_, entries_[entry].name.data(), kept); error != 0)
                return error;
        }
        out = kept;
        return 0;
    }

    void remove(qsizetype entry)
    {
        if (entry >= 0)
            present_[entry] = false;
    }

    // The names there now, for a look at the whole folder.
    QByteArrayList presentNames() const
    {
        QByteArrayList names;
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (present_[i])
                names.append(entries_[i].name.toByteArray());
        }
        return names;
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
        if (entry >= 0 && !caseless_)
            return present_[entry] ? entry : kNone;
        return find(name);
    }

    // `name` must stay valid as long as this object is used; `exact` is the entry that find()
    // gave for it as `exactEntry`, with no add() since. `node` is what it leads to. A name that
    // only a listed name could look up later is kept only when one does; `always` keeps it.
    void add(QByteArrayView name, qsizetype exact, const Node& node, bool always)
    {
        if (exact >= 0) {
            present_[exact] = true;
            if (exact < readCount_)
                replaced_.emplace_back(exact, nodes_[size_t(exact)]);
            nodes_[size_t(exact)] = node;
            return;
        }
        // New names without a "/" differ from one another by their numbers, so only a listed
        // name can ask for one. Another spelling could find it where case does not count.
        if (!always && !caseless_ && (expected_.isEmpty() || !expected_.contains(NameKey{name})))
            return;
        exact_.insert(name, entries_.size());
        entries_.append({name});
        present_.push_back(true);
        nodes_.push_back(node);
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
    // What each entry leads to, looked at when a call first needs it and kept with the entries.
    std::vector<Node> nodes_;
    std::vector<std::pair<qsizetype, Node>> replaced_; // read entries given to other files, as they were
    qsizetype readCount_ = 0; // the entries read; those after them were given by a run
    NameTable exact_;
    QSet<NameKey> expected_;
    bool caseless_ = false;
    QHash<QString, QList<qsizetype>> folded_;
    QHash<QString, QList<qsizetype>> upper_;
};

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
// and modification time say that its names are the same. What each entry leads to is kept with it:
// a file made immutable since, which leaves its folder's time alone, is seen once the folder
// changes or the preview is opened again.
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
    int update(int dirFd, const FolderFacts& facts, std::optional<bool> caseSensitive, std::stop_token stop)
    {
        if (valid && facts.device == device && facts.inode == inode && facts.modified == modified) {
            names.lookIn(dirFd);
            return 0;
        }
        valid = false;
        listedNames.clear();
        timespec readAt{};
        ::clock_gettime(CLOCK_REALTIME, &readAt);
        if (const int error = names.read(dirFd, caseSensitive, stop); error != 0)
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

// A folder that the run's calls reach.
struct ModelFolder
{
    int fd = -1; // O_PATH
    FileDescriptor own;
    FolderFacts facts;
    FolderNames* names = nullptr;
    std::unique_ptr<FolderNames> ownNames;
    int error = 0; // of reaching or reading it
};

// The system as the batch's calls meet it, in memory: each call gives what the kernel would give,
// in the order the kernel checks, and changes the model as the call would change the folders.
// Calls come with names relative to the plan's folder, as the batch makes them.
//
// A run that is told to stop is ended by the model: the batch's run has no way out of its own
// between files, so the next call throws RunStopped, which unwinds the run (it holds nothing but
// memory and the folder's handle) up to DryRunner::run.
struct RunStopped
{};

class FolderModel final : public RenameCalls
{
public:
    FolderModel(int planFd, const FolderFacts& facts, FolderNames& names, const FileSystemRules& rules,
                const QList<RenamePair>& pairs, const QList<qsizetype>& listed, std::stop_token stop)
        : state_(std::make_unique<State>(planFd, facts, names, rules, pairs, listed, std::move(stop)))
    {}

    int renameNoReplace(int, const char* oldName, const char* newName) const override
    {
        return state_->move(oldName, newName, true);
    }
    int rename(int, const char* oldName, const char* newName) const override
    {
        return state_->move(oldName, newName, false);
    }
    int link(int, const char* oldName, const char* newName) const override
    {
        return state_->link(oldName, newName);
    }
    int unlink(int, const char* name) const override { return state_->remove(name, false); }
    int removeFolder(int, const char* name) const override { return state_->remove(name, true); }
    int createFile(int, const char* name, FileIdentity& made) const override
    {
        return state_->create(name, false, made);
    }
    int createFolder(int, const char* name, FileIdentity& made) const override
    {
        return state_->create(name, true, made);
    }
    int identify(int, const char* name, FileIdentity& found) const override
    {
        return state_->identify(name, found);
    }
    int readNames(int, QByteArrayList& names) const override
    {
        names = state_->plan_.names->presentNames();
        return 0;
    }

private:
    // Where a path leads: the folder of its last part, and that part.
    struct Place
    {
        ModelFolder* folder = nullptr;
        QByteArrayView last;
        bool asFolder = false; // it ends with "/"
        bool dots = false;     // its last part is "." or "..": a folder itself, not a name in one
        bool slash = false;    // it has a "/" at all
        bool listedAt = false; // the listed name of the pair the run is at
        bool newAt = false;    // the new name of the pair the run is at
        int error = 0;
    };

    struct State
    {
        State(int planFd, const FolderFacts& facts, FolderNames& names, const FileSystemRules& rules,
              const QList<RenamePair>& pairs, const QList<qsizetype>& listed, std::stop_token stop)
            : rules_(rules), pairs_(pairs), listed_(listed), stop_(std::move(stop))
        {
            plan_.fd = planFd;
            plan_.facts = facts;
            plan_.names = &names;
            for (qsizetype i = 0; i < qsizetype(kAhead); ++i)
                hashAhead(i);
        }

        // The pair the run is at, told by the names it is called with: the chain passes the
        // plan's own bytes on, and goes through the pairs in order.
        void follow(const char* path)
        {
            // Pairs that the run refused without a call (a name too long, refused characters) are
            // passed over.
            for (qsizetype i = at_; i < std::min(at_ + kLookAhead, pairs_.size()); ++i) {
                if (i < 0)
                    continue;
                if (pairs_[i].oldName.constData() == path || pairs_[i].newName.constData() == path) {
                    while (at_ < i) {
                        ++at_;
                        newNameHash_ = newNameHashes_[size_t(at_) % kAhead];
                        hashAhead(at_ + qsizetype(kAhead));
                    }
                    return;
                }
            }
        }

        void hashAhead(qsizetype i)
        {
            if (i >= pairs_.size() || i >= listed_.size())
                return;
            newNameHashes_[size_t(i) % kAhead] = plan_.names->prefetch(pairs_[i].newName);
            const qsizetype entry = listed_[i];
            plan_.names->prefetchNode(entry);
        }

        Place place(const char* path)
        {
            if (stop_.stop_requested())
                throw RunStopped();
            follow(path);
            Place p;
            const bool atPair = at_ >= 0 && at_ < pairs_.size() && at_ < listed_.size();
            p.listedAt = atPair && pairs_[at_].oldName.constData() == path;
            // Its hash is that of the whole name, which is its last part only without a "/".
            p.newAt = atPair && pairs_[at_].newName.constData() == path && !pairs_[at_].newName.contains('/');
            QByteArrayView whole(path);
            p.asFolder = whole.size() > 1 && whole.endsWith('/');
            const PathParts parts = SplitPath(whole);
            p.slash = parts.inFolder;
            p.last = parts.last;
            p.dots = p.last == "." || p.last == ".." || p.last == "/" || p.last.isEmpty();
            p.folder = parts.inFolder ? folderAt(parts.folder) : &plan_;
            p.error = p.folder->error;
            return p;
        }

        // The folder that `path`, relative to the plan's folder, leads to; the plan's own when it
        // leads back there, by whatever way.
        ModelFolder* folderAt(QByteArrayView path)
        {
            const QByteArray key = path.toByteArray();
            if (ModelFolder* known = byPath_.value(key))
                return known;
            auto folder = std::make_unique<ModelFolder>();
            folder->own.reset(::openat(plan_.fd, key.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            ModelFolder* found = folder.get();
            if (!folder->own.isOpen()) {
                folder->error = errno;
            } else {
                folder->fd = folder->own.get();
                folder->facts = FactsOf(folder->fd);
                folder->error = folder->facts.error;
                const auto same = [&](const ModelFolder& other) {
                    return other.facts.device == folder->facts.device &&
                           other.facts.inode == folder->facts.inode;
                };
                if (folder->error == 0 && same(plan_)) {
                    found = &plan_;
                } else if (folder->error == 0) {
                    for (const auto& other : folders_) {
                        if (other->error == 0 && same(*other))
                            found = other.get();
                    }
                    if (found == folder.get()) {
                        folder->ownNames = std::make_unique<FolderNames>();
                        folder->names = folder->ownNames.get();
                        folder->error = folder->names->read(
                            folder->fd, FileSystemRules::Of(folder->fd).caseSensitive(), stop_);
                    }
                }
            }
            if (found == folder.get())
                folders_.push_back(std::move(folder));
            byPath_.insert(key, found);
            return found;
        }

        qsizetype lookup(const Place& p, qsizetype* exact = nullptr)
        {
            FolderNames& names = *p.folder->names;
            if (p.listedAt && p.folder == &plan_) {
                const qsizetype listed = listed_[at_];
                if (exact)
                    *exact = listed;
                if (listed >= 0 || !exact)
                    return names.findListed(p.last, listed);
            }
            if (p.newAt && !p.slash)
                return names.find(p.last, newNameHash_, exact);
            return names.find(p.last, exact);
        }

        int nodeOf(const Place& p, qsizetype entry, Node& node)
        {
            return p.folder->names->node(entry, p.last, node);
        }

        // The kernel's may_delete: taking `entry` out of its folder.
        int mayDelete(const Place& p, const Node& node) const
        {
            const FolderFacts& facts = p.folder->facts;
            if (facts.writeError != 0)
                return facts.writeError;
            if (facts.appendOnly)
                return EPERM;
            // In a sticky folder only the owner of a file, or of the folder, moves it.
            if (facts.sticky && user_ != 0 && user_ != facts.owner && node.owner != user_)
                return EPERM;
            return node.locked ? EPERM : 0;
        }

        // Gives `node` the name of `to`, where `exact` is that spelling's entry.
        void give(const Place& to, qsizetype exact, const Node& node)
        {
            to.folder->names->add(to.last, exact, node, to.slash || !to.newAt);
        }

        int move(const char* oldName, const char* newName, bool noReplace)
        {
            const Place from = place(oldName);
            if (from.error != 0)
                return from.error;
            const Place to = place(newName);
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
            const qsizetype holder = lookup(to, &exact);
            if (noReplace && holder != FolderNames::kNone)
                return EEXIST;
            Node moved;
            if (const int error = nodeOf(from, source, moved); error != 0)
                return error;
            if (!moved.identity.folder && (from.asFolder || to.asFolder))
                return ENOTDIR;
            Node held;
            if (holder != FolderNames::kNone) {
                if (const int error = nodeOf(to, holder, held); error != 0)
                    return error;
                // A rename onto the file itself does nothing, whatever its spelling.
                if (held.identity.device == moved.identity.device &&
                    held.identity.inode == moved.identity.inode) {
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
            if (const int error =
                    holder != FolderNames::kNone ? mayDelete(to, held) : to.folder->facts.writeError;
                error != 0)
                return error;
            if (noReplace && !rules_.takesNoReplaceFlag())
                return EINVAL;
            from.folder->names->remove(source);
            if (holder != FolderNames::kNone)
                to.folder->names->remove(holder);
            give(to, exact, moved);
            return 0;
        }

        int link(const char* oldName, const char* newName)
        {
            const Place from = place(oldName);
            if (from.error != 0)
                return from.error;
            const qsizetype source = from.dots ? FolderNames::kNone : lookup(from);
            if (source == FolderNames::kNone)
                return ENOENT;
            const Place to = place(newName);
            if (to.error != 0)
                return to.error;
            qsizetype exact = FolderNames::kNone;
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
            Node node;
            if (const int error = nodeOf(from, source, node); error != 0)
                return error;
            if (node.locked || !rules_.takesHardLinks() || node.identity.folder)
                return EPERM;
            ++node.identity.links;
            give(to, exact, node);
            return 0;
        }

        int remove(const char* name, bool folder)
        {
            const Place p = place(name);
            if (p.error != 0)
                return p.error;
            if (p.dots)
                return folder ? EBUSY : EISDIR;
            if (p.folder->facts.readOnly)
                return EROFS;
            const qsizetype entry = lookup(p);
            if (entry == FolderNames::kNone)
                return ENOENT;
            Node node;
            if (const int error = nodeOf(p, entry, node); error != 0)
                return error;
            if (node.identity.folder != folder)
                return folder ? ENOTDIR : EISDIR;
            if (const int error = mayDelete(p, node); error != 0)
                return error;
            if (folder && !node.madeHere)
                return ENOTEMPTY;
            p.folder->names->remove(entry);
            return 0;
        }

        int create(const char* name, bool folder, FileIdentity& made)
        {
            const Place p = place(name);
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
            Node node;
            node.identity.device = p.folder->facts.device;
            node.identity.inode = --madeInode_; // numbers no file of the disk has yet
            node.identity.links = folder ? 2 : 1;
            node.identity.folder = folder;
            node.identity.emptyFile = !folder;
            node.owner = user_;
            node.madeHere = true;
            node.known = true;
            give(p, exact, node);
            made = node.identity;
            return 0;
        }

        int identify(const char* name, FileIdentity& found)
        {
            const Place p = place(name);
            if (p.error != 0)
                return p.error;
            Node node;
            if (p.dots) {
                const QByteArray path(name);
                if (const int error = LookAt(plan_.fd, path.constData(), node); error != 0)
                    return error;
            } else {
                const qsizetype entry = lookup(p);
                if (entry == FolderNames::kNone)
                    return ENOENT;
                if (const int error = nodeOf(p, entry, node); error != 0)
                    return error;
            }
            found = node.identity;
            return 0;
        }

        ModelFolder plan_;
        const FileSystemRules& rules_;
        const QList<RenamePair>& pairs_;
        const QList<qsizetype>& listed_;
        const std::stop_token stop_;
        qsizetype at_ = -1; // the pair the run is at
        static constexpr size_t kAhead = 8;
        static constexpr qsizetype kLookAhead = 64;
        std::array<quint32, kAhead> newNameHashes_{}; // of the new names after at_
        quint32 newNameHash_ = 0;                     // of the new name of the pair at at_
        std::vector<std::unique_ptr<ModelFolder>> folders_;
        QHash<QByteArray, ModelFolder*> byPath_;
        ino_t madeInode_ = ~ino_t(0);
        uid_t user_ = ::geteuid();
    };

    std::unique_ptr<State> state_;
};

} // namespace

DryRunner::DryRunner() : kept_(std::make_unique<Kept>()) {}

DryRunner::~DryRunner() = default;

void DryRunner::forget()
{
    kept_ = std::make_unique<Kept>();
}

QList<RenameResult> DryRunner::run(const RenamePlan& plan, std::stop_token stop)
{
    // An empty batch opens no folder.
    if (plan.pairs.isEmpty())
        return {};
    FileDescriptor folder = OpenFolderHandle(plan.folder);
    int openError = folder.isOpen() ? 0 : errno;
    FolderFacts facts;
    FileSystemRules rules;
    const QList<qsizetype>* listed = nullptr;
    if (folder.isOpen()) {
        facts = FactsOf(folder.get());
        rules = FileSystemRules::Of(folder.get());
        openError = facts.error;
        if (openError == 0)
            openError = kept_->update(folder.get(), facts, rules.caseSensitive(), stop);
        if (stop.stop_requested())
            return {};
        if (openError == 0)
            listed = &kept_->entriesOf(plan.pairs);
        else
            folder.reset();
    }
    QList<RenameResult> results;
    try {
        const QList<qsizetype> none;
        const FolderModel model(folder.get(), facts, kept_->names, rules, plan.pairs, listed ? *listed : none,
                                stop);
        results = RenameRun(std::move(folder), model, rules, openError).run(plan.pairs);
    } catch (const RunStopped&) {
        // The names as read stay; what the run changed of them goes.
        kept_->valid = kept_->valid && kept_->names.forgetRenames();
        return {};
    } catch (...) {
        kept_->valid = false;
        throw;
    }
    // Forgotten while the results still hold the names that the renames gave.
    kept_->valid = kept_->valid && kept_->names.forgetRenames();
    return results;
}
