#include "FolderNames.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "NameCase.h"
#include "NameText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace {

// KeptFile holds every field of a NamedFile and of its FileIdentity: one added there is kept here.
static_assert(sizeof(FileIdentity) == 32 && sizeof(NamedFile) == 40);

enum : quint8 { kFolder = 1, kEmptyFile = 2, kLocked = 4, kMadeHere = 8, kKnown = 16 };

} // namespace

FolderNames::FolderNames() : exact_(0, ExactHash{this}, ExactEqual{this}) {}

void FolderNames::clear()
{
    dirFd_ = -1;
    exact_ = ExactTable(0, ExactHash{this}, ExactEqual{this});
    expected_ = {};
    folded_.clear();
    upper_.clear();
    starts_ = {};
    readBytes_ = 0;
    present_ = {};
    files_ = {};
    devices_ = {};
    replaced_ = {};
    arena_ = {};
    readCount_ = 0;
    caseless_ = false;
}

int FolderNames::read(int dirFd, std::optional<bool> caseSensitive, std::stop_token stop)
{
    clear();
    dirFd_ = dirFd;
    const FileDescriptor readable(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.isOpen())
        return errno;
    FolderEntries entries(readable.get());
    // A slow disk gives its entries slowly: a run that is no longer wanted stops reading.
    constexpr qsizetype kEntriesBetweenLooks = 4096;
    while (entries.next()) {
        if (starts_.size() % kEntriesBetweenLooks == 0 && stop.stop_requested())
            return ECANCELED;
        starts_.push_back(quint32(arena_.size()));
        arena_.append(entries.name()).append('\0');
    }
    if (entries.error() != 0)
        return entries.error();
    present_.reserve(starts_.size());
    files_.reserve(starts_.size());
    exact_.reserve(starts_.size());
    for (qsizetype i = 0; i < qsizetype(starts_.size()); ++i) {
        exact_.insert(quint32(i));
        present_.push_back(true);
        files_.emplace_back();
    }
    caseless_ = caseSensitive ? !*caseSensitive : findCaseless();
    if (caseless_) {
        for (qsizetype i = 0; i < entryCount(); ++i)
            addSpellings(i);
    }
    readCount_ = entryCount();
    readBytes_ = arena_.size();
    return 0;
}

bool FolderNames::forgetRenames()
{
    if (caseless_)
        return false;
    for (qsizetype i = readCount_; i < entryCount(); ++i)
        exact_.erase(Key(entry(i)));
    starts_.resize(size_t(readCount_));
    arena_.truncate(readBytes_);
    files_.resize(size_t(readCount_));
    // A read name that a run gave to another file leads to its own file again.
    for (auto it = replaced_.crbegin(); it != replaced_.crend(); ++it)
        files_[size_t(it->first)] = it->second;
    replaced_.clear();
    present_.assign(size_t(readCount_), true);
    return true;
}

size_t FolderNames::prefetch(QByteArrayView name) const
{
    const std::string_view key = Key(name);
    exact_.prefetch(key);
    return exact_.hash_function()(key);
}

void FolderNames::prefetchFile(qsizetype entry) const
{
    if (entry >= 0)
        __builtin_prefetch(files_.data() + entry);
}

qsizetype FolderNames::find(QByteArrayView name, qsizetype* exactEntry) const
{
    return find(name, exact_.hash_function()(Key(name)), exactEntry);
}

qsizetype FolderNames::find(QByteArrayView name, size_t hash, qsizetype* exactEntry) const
{
    const auto found = exact_.find(Key(name), hash);
    const qsizetype exact = found == exact_.end() ? kNone : qsizetype(*found);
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

int FolderNames::file(qsizetype entry, QByteArrayView name, NamedFile& out)
{
    if (entry == kUnknown) {
        const QByteArray terminated = name.toByteArray();
        return NamedFile::At(dirFd_, terminated.constData(), out);
    }
    KeptFile& held = files_[size_t(entry)];
    if (!(held.flags & kKnown)) {
        // Only entries read from the folder are not looked at yet (a run gives a name what its
        // file is), and they end with a NUL in the arena.
        NamedFile looked;
        if (const int error = NamedFile::At(dirFd_, this->entry(entry).data(), looked); error != 0)
            return error;
        held = keptOf(looked);
    }
    out = namedOf(held);
    return 0;
}

void FolderNames::remove(qsizetype entry)
{
    if (entry >= 0)
        present_[entry] = false;
}

QByteArrayList FolderNames::presentNames() const
{
    QByteArrayList names;
    for (qsizetype i = 0; i < entryCount(); ++i) {
        if (present_[i])
            names.append(entry(i).toByteArray());
    }
    return names;
}

QList<qsizetype> FolderNames::entriesOf(const QByteArrayList& names)
{
    return entriesOf(names.size(), [&names](qsizetype i) { return QByteArrayView(names[i]); });
}

QList<qsizetype> FolderNames::entriesOf(qsizetype count,
                                        const std::function<QByteArrayView(qsizetype)>& nameAt)
{
    expected_.clear();
    QList<qsizetype> found(count, kNone);
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView name = nameAt(i);
        if (name.contains('\0')) {
            found[i] = kNulInName;
            continue;
        }
        const auto exact = exact_.find(Key(name));
        if (exact != exact_.end())
            found[i] = qsizetype(*exact);
        else
            expected_.insert(Key(name));
    }
    return found;
}

qsizetype FolderNames::findListed(QByteArrayView name, qsizetype entry) const
{
    if (entry >= 0 && !caseless_)
        return present_[entry] ? entry : kNone;
    return find(name);
}

void FolderNames::add(QByteArrayView name, qsizetype exact, const NamedFile& file, bool always)
{
    if (exact >= 0) {
        present_[exact] = true;
        if (exact < readCount_)
            replaced_.emplace_back(exact, files_[size_t(exact)]);
        files_[size_t(exact)] = keptOf(file);
        return;
    }
    // New names without a "/" differ from one another by their numbers, so only a listed name can
    // ask for one. Another spelling could find it where case does not count.
    if (!always && !caseless_ && !expected_.contains(Key(name)))
        return;
    starts_.push_back(quint32(arena_.size()));
    arena_.append(name).append('\0');
    exact_.insert(quint32(starts_.size() - 1));
    present_.push_back(true);
    files_.push_back(keptOf(file));
    if (caseless_)
        addSpellings(entryCount() - 1);
}

FolderNames::KeptFile FolderNames::keptOf(const NamedFile& file)
{
    KeptFile held;
    held.inode = file.identity.inode;
    // A link count past four thousand million is more than any file system keeps.
    held.links = quint32(std::min<nlink_t>(file.identity.links, std::numeric_limits<quint32>::max()));
    held.owner = file.owner;
    const auto device = std::find(devices_.cbegin(), devices_.cend(), file.identity.device);
    held.device = quint32(device - devices_.cbegin());
    if (device == devices_.cend())
        devices_.push_back(file.identity.device);
    held.flags = (file.identity.folder ? kFolder : 0) | (file.identity.emptyFile ? kEmptyFile : 0) |
                 (file.locked ? kLocked : 0) | (file.madeHere ? kMadeHere : 0) | (file.known ? kKnown : 0);
    return held;
}

NamedFile FolderNames::namedOf(const KeptFile& held) const
{
    NamedFile file;
    file.identity.device = devices_[held.device];
    file.identity.inode = held.inode;
    file.identity.links = held.links;
    file.identity.folder = held.flags & kFolder;
    file.identity.emptyFile = held.flags & kEmptyFile;
    file.owner = held.owner;
    file.locked = held.flags & kLocked;
    file.madeHere = held.flags & kMadeHere;
    file.known = held.flags & kKnown;
    return file;
}

// Found by either key, as SameInAnyCase counts spellings one name loosely.
void FolderNames::addSpellings(qsizetype entry)
{
    if (const std::optional<CaseKeys> keys = CaseKeysOf(this->entry(entry))) {
        folded_[keys->folded].append(entry);
        upper_[keys->upper].append(entry);
    }
}

// Every entry, present or gone, that `name` is one with in some case; `known` becomes true when
// there is one.
QList<qsizetype> FolderNames::spellingsOf(QByteArrayView name, bool& known) const
{
    QList<qsizetype> found;
    const std::optional<CaseKeys> keys = CaseKeysOf(name);
    if (!keys)
        return found;
    found = folded_.value(keys->folded) + upper_.value(keys->upper);
    known = known || !found.isEmpty();
    return found;
}

// A folder tells case apart unless another spelling of one of its names finds something. One look,
// at a name whose other spelling is not an entry of its own.
bool FolderNames::findCaseless() const
{
    for (qsizetype i = 0; i < entryCount(); ++i) {
        const QByteArrayView entry = this->entry(i);
        const std::optional<QByteArray> spelling = OtherCaseSpelling(entry);
        if (!spelling || exact_.contains(Key(*spelling)))
            continue;
        struct stat info;
        return ::fstatat(dirFd_, spelling->constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return false;
}
