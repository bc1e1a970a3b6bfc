#pragma once

#include "NamedFile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

// The names of one folder as the batch meets them one after the other: its entries as read, less
// those that earlier calls took away, plus those that they brought, each with what it leads to.
// Lookups follow the folder's own rule for case: on a file system that does not tell case apart,
// a name is found by any spelling of it.
//
// The preview looks up every new name at each keystroke, and most lookups find nothing: the names
// are in Abseil's flat table, which compares a name only when seven bits of its hash agree, where
// Qt's hash compares the name of every entry it passes.
class FolderNames
{
public:
    FolderNames();
    // Its table knows the names by the object's own entries.
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    static constexpr qsizetype kNone = -1;
    static constexpr qsizetype kUnknown = -2;   // something holds the name that was not read as an entry
    static constexpr qsizetype kNulInName = -3; // of entriesOf(): a name no file can have

    // Reads the folder open at `dirFd`, in place of anything read before. `caseSensitive` is what
    // its file system's rules say; where they cannot say, a look at another spelling tells. A
    // reading told to stop ends with ECANCELED.
    int read(int dirFd, std::optional<bool> caseSensitive, std::stop_token stop = {});

    // Back to the names as read, forgetting a run's changes; while the names that the run gave are
    // still valid. Where case does not count, the lookups by spelling would have to forget them
    // too: such a folder is not kept but read again (false).
    bool forgetRenames();

    // To look up names that no entry holds in the folder open at `dirFd`.
    void lookIn(int dirFd) { dirFd_ = dirFd; }

    // Readies the lookup of a name that comes soon; gives its hash, for find().
    size_t prefetch(QByteArrayView name) const;
    void prefetchFile(qsizetype entry) const;

    // The entry that a lookup of `name` finds now, kNone when the name is free. `exactEntry`, when
    // given, receives the entry spelled exactly so, present or gone, for add().
    qsizetype find(QByteArrayView name, qsizetype* exactEntry = nullptr) const;
    // `hash` is what prefetch() gave for `name`.
    qsizetype find(QByteArrayView name, size_t hash, qsizetype* exactEntry = nullptr) const;

    // What `entry` leads to, looked at once: 0, or the errno of the look. kUnknown is looked at
    // by `name` each time.
    int file(qsizetype entry, QByteArrayView name, NamedFile& out);

    void remove(qsizetype entry);

    // The names there now, for a look at the whole folder.
    QByteArrayList presentNames() const;

    // The entry of each listed name, looked up once: kNone for a name that is no entry of the
    // folder (gone since the list read it, or listed from another folder by a mask with a folder
    // part), which a later file may look up after an earlier rename gave it; kNulInName for a name
    // with a NUL byte. The names must stay valid as long as this object is used.
    QList<qsizetype> entriesOf(const QByteArrayList& names);
    // The same for `count` names, the i-th `nameAt(i)`.
    QList<qsizetype> entriesOf(qsizetype count, const std::function<QByteArrayView(qsizetype)>& nameAt);

    // Whether every listed name of the last entriesOf() was an entry: none is looked for by its
    // bytes, which then need not stay valid.
    bool expectsNone() const { return expected_.empty(); }

    // What a lookup of a listed name finds now, from its entry as entriesOf() gave it.
    qsizetype findListed(QByteArrayView name, qsizetype entry) const;

    // `exact` is the entry that find() gave for `name` as `exactEntry`, with no add() since. `file`
    // is what it leads to. A name that only a listed name could look up later is kept only when
    // one does; `always` keeps it. A name kept is copied: the dry run lets go of each part of its
    // plan, and of the names of its temporary moves, once it has run them.
    void add(QByteArrayView name, qsizetype exact, const NamedFile& file, bool always);

    // The entries held, read and given, present or gone.
    qsizetype entryCount() const { return starts_.size(); }

private:
    static std::string_view Key(QByteArrayView name) { return {name.data(), size_t(name.size())}; }

    QByteArrayView entry(qsizetype index) const
    {
        return QByteArrayView(arena_.constData() + starts_[size_t(index)]);
    }
    void clear();

    // The table of exact names holds only each entry's number and finds its name among the
    // entries: a sixth of the room of names and numbers, for a name looked at only when seven bits
    // of its hash agree.
    struct ExactHash
    {
        using is_transparent = void;
        const FolderNames* names;
        size_t operator()(std::string_view name) const { return absl::Hash<std::string_view>()(name); }
        size_t operator()(quint32 entry) const { return (*this)(Key(names->entry(entry))); }
    };
    struct ExactEqual
    {
        using is_transparent = void;
        const FolderNames* names;
        std::string_view key(std::string_view name) const { return name; }
        std::string_view key(quint32 entry) const { return Key(names->entry(entry)); }
        template <class A, class B> bool operator()(const A& a, const B& b) const { return key(a) == key(b); }
    };
    using ExactTable = absl::flat_hash_set<quint32, ExactHash, ExactEqual>;

    void addSpellings(qsizetype entry);
    QList<qsizetype> spellingsOf(QByteArrayView name, bool& known) const;
    bool findCaseless() const;

    int dirFd_ = -1;
    // The entries' names one after the other, each ended by a NUL, which no name holds: those read,
    // then those that a run gave, copied there. An entry is where its name starts: a quarter of the
    // room of a view of it.
    QByteArray arena_;
    std::vector<quint32> starts_;
    qsizetype readBytes_ = 0; // of the names read
    // Whether each entry's name is there now, apart from the entries: the preview asks it for every
    // listed file at each keystroke, and these lie close together.
    std::vector<bool> present_;
    // What an entry leads to, in 24 bytes rather than a NamedFile's 40: a folder's files lie on a
    // device or two, each kept once.
    struct KeptFile
    {
        ino_t inode = 0;
        quint32 links = 0;
        uid_t owner = 0;
        quint32 device = 0; // its place in devices_
        quint8 flags = 0;
    };
    KeptFile keptOf(const NamedFile& file);
    NamedFile namedOf(const KeptFile& file) const;

    // What each entry leads to, looked at when a call first needs it and kept with the entries.
    std::vector<KeptFile> files_;
    std::vector<dev_t> devices_;
    std::vector<std::pair<qsizetype, KeptFile>> replaced_; // read entries given to other files, as they were
    qsizetype readCount_ = 0;                        // the entries read; those after them were given by a run
    ExactTable exact_;                               // each entry by its exact bytes
    absl::flat_hash_set<std::string_view> expected_; // listed names that no entry holds
    bool caseless_ = false;
    QHash<QString, QList<qsizetype>> folded_;
    QHash<QString, QList<qsizetype>> upper_;
};
