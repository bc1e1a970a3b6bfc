/*
 * Checks a FileList against real folders made on disk: which names it reads and in what order,
 * which signals it sends, how it fails, and where a path given to it leads. A typical test makes
 * files in the folder of a Fixture, opens that folder so that the list reads it, then compares
 * texts, bytes, selection and signal counts. The list also moves the working directory, which the
 * whole process shares, so init() puts it back on an existing folder before each test. Cases about
 * permissions work the list in a child process through RunAsNobody() and compare the bytes that
 * come back.
 */
#include "DiskFiles.h"
#include "FileDescriptor.h"
#include "FileList.h"
#include "FolderError.h"
#include "NameText.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a test waits for a reading of a large folder that the list finishes after it returned.
constexpr int kLongestReading = 60000;

// The bytes that open(), rename() and the other system calls take. Tests with names that are not
// UTF-8 append raw bytes to this result, since a trip through QString would turn them into U+FFFD
// and name another file.
QByteArray bytesOf(const QString& path)
{
    return NameBytes(path);
}

// O_CREAT stands without O_EXCL or O_TRUNC, so a file that exists already is accepted and keeps
// its content. A failed check returns from this helper only: the test is marked as failed but its
// next lines still run.
void makeFile(const QByteArray& path)
{
    const FileDescriptor file(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    QVERIFY2(file.isOpen(), path.constData());
}

void makeFile(const QString& path)
{
    makeFile(bytesOf(path));
}

// Missing parents are made on the way, so "list/sub" needs no earlier call for "list". A folder
// that is there already counts as success.
void makeFolder(const QString& path)
{
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

// Order and repeats are kept, so a comparison with this also proves the sorting. Different bytes
// can decode to the same text, which is why tests of names that are not UTF-8 compare bytes() too.
QStringList textsOf(const FileList& list)
{
    QStringList texts;
    for (const FileName& name : list.names())
        texts << name.text();
    return texts;
}

// The kernel gives the path with links resolved. Failure, as in a folder that has been removed,
// gives an empty string, which equals none of the folders the tests expect.
QString currentDirectory()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? QString::fromUtf8(buffer) : QString();
}

// A list on a folder of its own, reading, sorted in a named locale.
struct Fixture
{
    // Declared before the list, so it is made first and destroyed last: the folder outlives the
    // list that reads it.
    TemporaryFolder dir;
    FileList list;

    explicit Fixture(TemporaryFolder::Reach reach = TemporaryFolder::Reach::Owner) : dir(reach)
    {
        // Without a named locale the expected orders would depend on the machine's settings.
        list.setCollationLocale(QLocale(QLocale::English));
        // Enabling does not read by itself. Until open() the list stands on the working directory
        // it was made in.
        list.setReadingEnabled(true);
    }
    // An empty relative path gives the folder itself, which lets open() without an argument take
    // the fixture's own folder.
    QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? dir.path() : dir.filePath(relative);
    }
    // Moves the list and the working directory together. Opening the folder the list is already on
    // reads nothing, so tests that want another reading call read().
    void open(const QString& relative = {}) { list.takePath(path(relative)); }
};

// Counts every signal of a list.
struct Signals
{
    // The spies record from here on, so a test makes this object after the setup whose signals
    // should not count. readingFailed is not among them; the test of that signal connects to it on
    // its own.
    explicit Signals(FileList* list)
        : aboutToChange(list, &FileList::namesAboutToChange), changed(list, &FileList::namesChanged),
          current(list, &FileList::currentIndexChanged), longStarted(list, &FileList::longReadingStarted),
          longFinished(list, &FileList::longReadingFinished)
    {}
    // Zero proves that a call left the list silent: nothing read, nothing selected, no hourglass.
    int total() const
    {
        return int(aboutToChange.size() + changed.size() + current.size() + longStarted.size() +
                   longFinished.size());
    }
    QSignalSpy aboutToChange;
    QSignalSpy changed;
    QSignalSpy current;
    QSignalSpy longStarted;
    QSignalSpy longFinished;
};

} // namespace

// Qt Test pairs a slot with its namesake ending in _data: the latter fills a table, and the test
// then runs once per row, fetching the columns by name. init() runs before each row as well.
class TestFileList : public QObject
{
    Q_OBJECT
private slots:
    void init();

    // Reading the folder
    void reading_data();
    void reading();
    void links();
    void otherKindsOfFilesAreListed();
    void patternWithFolderPart_data();
    void patternWithFolderPart();
    void nonUtf8NameKeepsItsBytes();
    void namesHeldElsewhereOutliveTheirReading();
    void nonUtf8NameIsMatchedByItsText();
    void nothingIsReadBeforeReadingIsEnabled();
    void readingLeavesTheWorkingDirectoryOnTheFolder();
    void readingEmptiesTheSelection();
    void longReading_data();
    void longReading();
    void longReadingFinishesWhenAReceiverThrows();
    void removedFolderFailsWithTheSystemsReason();
    void aReadingTheListStartsItselfTellsItsFailure_data();
    void aReadingTheListStartsItselfTellsItsFailure();
    void unreadableFolderFails_data();
    void unreadableFolderFails();
    void collationLocaleDecidesTheOrder();
    void readingAgainListsWhatAFreshListDoes_data();
    void readingAgainListsWhatAFreshListDoes();
    void aFolderReadAgainUnchangedKeepsItsNames();

    // Setting the mask
    void settingTheSameMaskDoesNothing();
    void settingAnotherMaskReads();

    // The current index
    void currentIndex();

    // Taking a path
    void takingAFolder_data();
    void takingAFolder();
    void takingAFileSelectsIt();
    void takingAHiddenFileMakesItTheMask();
    void takingAPatternMakesItTheMask();
    void takingADisplayName();
    void takingADisplayNameOfASubfolder();
    void takingAFolderThatIsGone();
    void takingAFolderWithoutPermission();
    void takingTheSamePathTwiceDoesNothing();
    void takingTheSelectedFileDoesNothing();
    void takingAPathWhileReadingIsDisabledMovesOnly();
    void takingAFolderThroughALinkUsesTheRealPath();
};

// A list starts on the working directory of the moment it is made, so this also decides what a
// Fixture's list would read before open().
void TestFileList::init()
{
    // Each test starts somewhere that exists; earlier tests' folders are gone.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

// `files` and `folders` are made in the test's folder, and `expected` is compared in order and
// with repeats.
void TestFileList::reading_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");

    // Case does not count, so the extension decides between a.doc and A.txt: d comes before t.
    QTest::newRow("all files sorted, case ignored")
        << QStringList{"b.txt", "A.txt", "c", "a.doc"} << QStringList{} << "*.*"
        << QStringList{"a.doc", "A.txt", "b.txt", "c"};
    // The text ".a.txt" would fit *.*, yet a leading dot keeps the file out of the list.
    QTest::newRow("hidden files skipped")
        << QStringList{".hidden", ".a.txt", "shown"} << QStringList{} << "*.*" << QStringList{"shown"};
    // "folder.txt" looks like a file by its name; the kind of the entry decides, not the name.
    QTest::newRow("folders skipped") << QStringList{"file.txt"} << QStringList{"folder", "folder.txt"}
                                     << "*.*" << QStringList{"file.txt"};
    // B.JPG is found by *.jpg, as the mask ignores case too. d.gif fits neither pattern.
    QTest::newRow("two patterns sorted together")
        << QStringList{"c.png", "a.jpg", "d.gif", "B.JPG", "b.png"} << QStringList{} << "*.jpg;*.png"
        << QStringList{"a.jpg", "B.JPG", "b.png", "c.png"};
    // a1.txt fits both patterns and is listed once for each, so count() can exceed the number of
    // files. b.txt fits the first only, a2.doc neither.
    QTest::newRow("overlapping patterns list a name twice")
        << QStringList{"a1.txt", "b.txt", "a2.doc"} << QStringList{} << "*.txt;a*.txt"
        << QStringList{"a1.txt", "a1.txt", "b.txt"};
    // An empty mask is not taken for *.*: having no pattern means having no names.
    QTest::newRow("empty mask finds nothing")
        << QStringList{"a", "b.txt"} << QStringList{} << "" << QStringList{};
    // The mask splits into an empty pattern, *.txt and another empty one; the empty ones add
    // nothing and do no harm.
    QTest::newRow("empty patterns find nothing")
        << QStringList{"a", "b.txt"} << QStringList{} << ";*.txt;" << QStringList{"b.txt"};
    // The leading space belongs to the pattern and is not trimmed, so a name would have to begin
    // with a space to fit.
    QTest::newRow("pattern exactly as written")
        << QStringList{"a.txt", "b.txt"} << QStringList{} << " *.txt" << QStringList{};
    // Ignoring case goes beyond ASCII: "фото*" finds both ФОТО.JPG and Фотография.png.
    QTest::newRow("Cyrillic matched ignoring case")
        << QStringList{"ФОТО.JPG", "фото2.jpg", "Фотография.png", "другое.jpg"} << QStringList{} << "фото*"
        << QStringList{"ФОТО.JPG", "фото2.jpg", "Фотография.png"};
    // Digits are compared one by one, not as numbers: the 1 in f10 comes before the 2 in f2.
    QTest::newRow("not numeric: f10 before f2")
        << QStringList{"f2", "f10", "f1"} << QStringList{} << "*" << QStringList{"f1", "f10", "f2"};
    // Names that differ in case alone still need a fixed order, or the list would depend on the
    // order in which the system returns the entries. The capital comes first.
    QTest::newRow("equal but for case: fixed order")
        << QStringList{"b", "a", "B", "A"} << QStringList{} << "*" << QStringList{"A", "a", "B", "b"};
    // The dots of ё count only between words otherwise equal: еж, then ёж, and both before Ель,
    // because ж comes before л.
    QTest::newRow("Cyrillic alphabetical")
        << QStringList{"ёж", "яма", "Ель", "жук", "арка", "Борт", "еж"} << QStringList{} << "*"
        << QStringList{"арка", "Борт", "еж", "ёж", "Ель", "жук", "яма"};
    // Under the English locale digits come first, then Latin, then Cyrillic, whatever the case.
    QTest::newRow("Latin and Cyrillic together")
        << QStringList{"яблоко.txt", "Zebra.txt", "apple.txt", "Арбуз.txt", "10.txt"} << QStringList{}
        << "*.txt" << QStringList{"10.txt", "apple.txt", "Zebra.txt", "Арбуз.txt", "яблоко.txt"};
    // A pattern ending in a dot asks for names without an extension, so a.txt is left out.
    QTest::newRow("names without an extension") << QStringList{"README", "a.txt", "Makefile"} << QStringList{}
                                                << "*." << QStringList{"Makefile", "README"};
    // ".*" also fits a missing extension, which lets the bare "name" in; "names" has one letter
    // too many before the dot.
    QTest::newRow("name.* finds the bare name too")
        << QStringList{"name", "name.txt", "names"} << QStringList{} << "name.*"
        << QStringList{"name", "name.txt"};
    QTest::newRow("question marks") << QStringList{"a", "ab", "abc"} << QStringList{} << "??."
                                    << QStringList{"a", "ab"};
}

void TestFileList::reading()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);

    Fixture f;
    for (const QString& file : files)
        makeFile(f.path(file));
    for (const QString& folder : folders)
        makeFolder(f.path(folder));
    f.open();
    // The list has already read the folder with its default *.*. Rows with that same mask are
    // judged by that first reading, the others by the one this call starts.
    f.list.setMask(mask);
    QCOMPARE(f.list.mask(), mask);
    QCOMPARE(textsOf(f.list), expected);
    QCOMPARE(f.list.count(), int(expected.size()));
    // These names are all valid UTF-8, so encoding the text again must give back the very bytes on
    // disk.
    for (const FileName& name : f.list.names())
        QCOMPARE(name.bytes(), name.text().toUtf8());
}

// A link is judged by what it finally leads to. Links to a folder, even through another link, are
// left out like folders; a link to a file and one that leads nowhere are listed.
void TestFileList::links()
{
    Fixture f;
    makeFolder(f.path("folder"));
    makeFile(f.path("file.txt"));
    QVERIFY(QFile::link(f.path("folder"), f.path("link to folder")));
    QVERIFY(QFile::link(f.path("file.txt"), f.path("link to file")));
    QVERIFY(QFile::link(f.path("nowhere"), f.path("dangling link")));
    QVERIFY(QFile::link(f.path("link to folder"), f.path("link to link to folder")));
    f.open();
    QCOMPARE(textsOf(f.list), (QStringList{"dangling link", "file.txt", "link to file"}));
}

// If the list opened an entry for reading to learn its kind, the pipe would hold it up until a
// writer came.
void TestFileList::otherKindsOfFilesAreListed()
{
    Fixture f;
    QCOMPARE(::mkfifo(bytesOf(f.path("pipe")).constData(), 0644), 0);
    makeFile(f.path("plain"));
    f.open();
    QCOMPARE(textsOf(f.list), (QStringList{"pipe", "plain"}));
}

void TestFileList::patternWithFolderPart_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    // The folder part is taken from the list's own folder, "list", so ".." is the fixture's
    // folder, where parent.txt lies.
    QTest::newRow("parent folder") << "../*.txt" << QStringList{"parent.txt"};
    QTest::newRow("subfolder") << "sub/a*" << QStringList{"a1", "a2.doc"};
    // Names from both folders are sorted into one list, and they come bare: a2.doc, without
    // "sub/".
    QTest::newRow("with the list's own files") << "*.txt;sub/*.doc" << QStringList{"a2.doc", "own.txt"};
    // "@" stands for the fixture's path, which is known only while the test runs.
    QTest::newRow("sibling by absolute path") << "@/sibling/*" << QStringList{"s.bin"};
    // A folder part that leads nowhere finds no names; it is not a failure of the reading.
    QTest::newRow("no such folder") << "nowhere/*" << QStringList{};
    // What follows the slash is an empty pattern, which finds nothing, just as an empty mask does.
    QTest::newRow("folder part only") << "sub/" << QStringList{};
}

void TestFileList::patternWithFolderPart()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    Fixture f;
    makeFile(f.path("parent.txt"));
    makeFolder(f.path("list/sub"));
    makeFolder(f.path("sibling"));
    makeFile(f.path("list/own.txt"));
    makeFile(f.path("list/sub/a1"));
    makeFile(f.path("list/sub/a2.doc"));
    makeFile(f.path("list/sub/b1"));
    makeFile(f.path("sibling/s.bin"));
    f.open("list");
    f.list.setMask(mask.replace(u'@', f.path()));
    QCOMPARE(textsOf(f.list), expected);
    // Names came from other folders in some rows, but the list and the working directory must stay
    // where they were.
    QCOMPARE(f.list.folder(), f.path("list"));
    QCOMPARE(currentDirectory(), f.path("list"));
}

void TestFileList::nonUtf8NameKeepsItsBytes()
{
    Fixture f;
    // The byte E9 is é in Latin-1. In UTF-8 it would begin a longer sequence, which the dot breaks
    // off, so the text gets a single U+FFFD in its place.
    const QByteArray latin1 = "caf\xe9.txt";
    const QByteArray cut = "\xd0\x9f\xd1.txt"; // "П" and half of another Cyrillic letter
    // The path is joined as bytes: the QString overload would write U+FFFD itself into the name,
    // as three valid bytes.
    makeFile(bytesOf(f.path()) + '/' + latin1);
    makeFile(bytesOf(f.path()) + '/' + cut);
    makeFile(f.path("cafe.doc"));
    f.open();
    f.list.setMask("*.txt");
    QCOMPARE(f.list.count(), 2);
    QCOMPARE(f.list.names()[0].bytes(), latin1);
    QCOMPARE(f.list.names()[0].text(), QStringLiteral("caf\uFFFD.txt"));
    QCOMPARE(f.list.names()[1].bytes(), cut);
    QCOMPARE(f.list.names()[1].text(), QStringLiteral("\u041F\uFFFD.txt"));
    // QTemporaryDir cannot remove what it cannot name.
    QCOMPARE(::unlink(bytesOf(f.path() + '/').append(latin1).constData()), 0);
    QCOMPARE(::unlink(bytesOf(f.path() + '/').append(cut).constData()), 0);
}

// The names a reading makes share their bytes; names taken from the list (as a batch takes them)
// keep their own bytes and texts through the readings after it, of the same folder with files
// renamed, another mask, and another folder, and still name their files for the system.
void TestFileList::namesHeldElsewhereOutliveTheirReading()
{
    Fixture f;
    const QByteArray folder = bytesOf(f.path());
    const QByteArrayList files{"a.txt", "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.txt", "caf\xe9.txt", "b"};
    for (const QByteArray& name : files)
        makeFile(folder + '/' + name);
    f.open();
    // Taken before anything changes, and compared again after later readings.
    const QList<FileName> held = f.list.names();
    const QByteArrayList heldBytes{"a.txt", "b", "caf\xe9.txt",
                                   "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.txt"};
    const QStringList heldTexts{"a.txt", "b", QStringLiteral("caf\uFFFD.txt"), QStringLiteral("Отчёт.txt")};
    // A failed check inside the lambda leaves the lambda only, so `step` goes into the message to
    // tell which reading damaged the names.
    const auto heldAreRight = [&](const char* step) {
        QVERIFY2(held.size() == heldBytes.size(), step);
        for (qsizetype i = 0; i < held.size(); ++i) {
            QVERIFY2(held[i].bytes() == heldBytes[i], step);
            QVERIFY2(held[i].text() == heldTexts[i], step);
        }
    };
    heldAreRight("as read");

    // Renamed behind the list's back; it learns of the new names with the read() that follows.
    for (const QByteArray& name : files)
        QCOMPARE(::rename((folder + '/' + name).constData(), (folder + "/n-" + name).constData()), 0);
    f.list.read();
    QCOMPARE(textsOf(f.list), (QStringList{"n-a.txt", "n-b", QStringLiteral("n-caf\uFFFD.txt"),
                                           QStringLiteral("n-Отчёт.txt")}));
    heldAreRight("after the folder was read again");
    f.list.setMask(QStringLiteral("*.txt"));
    // Three of the four: n-b does not end in .txt.
    QCOMPARE(f.list.count(), 3);
    // Only its folder is wanted here; f.list is the one that moves there and back.
    Fixture other;
    makeFile(other.path("x.txt"));
    f.list.takePath(other.path());
    QCOMPARE(textsOf(f.list), QStringList{"x.txt"});
    heldAreRight("after another folder");

    // Back under their names, by the bytes held.
    for (const FileName& name : held) {
        // The rename back succeeds only if the held bytes are still exact, above all for
        // caf\xe9.txt, which its text could not name.
        const QByteArray path = folder + '/' + name.bytes();
        QCOMPARE(::rename((folder + "/n-" + name.bytes()).constData(), path.constData()), 0);
        QCOMPARE(::access(path.constData(), F_OK), 0);
    }
    // The list goes back while the other fixture's folder still exists. The mask is still *.txt
    // here, so "b" returns only with the mask set next.
    f.list.takePath(f.path());
    f.list.setMask(QStringLiteral("*.*"));
    QCOMPARE(f.list.names(), held);
    QCOMPARE(::unlink((folder + "/caf\xe9.txt").constData()), 0);
}

// The mask sees a name's text, decoded from its bytes when the list is read: bytes that are not
// UTF-8 are one character each, U+FFFD, and the name is listed by its own bytes.
void TestFileList::nonUtf8NameIsMatchedByItsText()
{
    Fixture f;
    const QByteArray folder = bytesOf(f.path());
    const QByteArray latin1 = "caf\xe9.txt";
    makeFile(folder + '/' + latin1);
    makeFile(folder + "/cafe.txt");
    makeFile(folder + "/caf\xc3\xa9s.txt");
    f.open();
    // One question mark takes the e of "cafe" or the one U+FFFD of the Latin-1 name. "cafés" has
    // two characters in that place, é and s, and stays out.
    f.list.setMask(QStringLiteral("caf?.txt"));
    QCOMPARE(textsOf(f.list), (QStringList{"cafe.txt", QStringLiteral("caf\uFFFD.txt")}));
    QCOMPARE(f.list.names()[1].bytes(), latin1);
    // The replacement character can itself be asked for; of the three names only the Latin-1 one
    // contains it.
    f.list.setMask(QStringLiteral("*\uFFFD*"));
    QCOMPARE(f.list.count(), 1);
    QCOMPARE(f.list.names()[0].bytes(), latin1);
    // É matches é ignoring case, but not the U+FFFD of the Latin-1 name, nor the plain e of
    // cafe.txt.
    f.list.setMask(QStringLiteral("CAFÉ*"));
    QCOMPARE(textsOf(f.list), QStringList{QStringLiteral("cafés.txt")});
    QCOMPARE(::unlink((folder + '/' + latin1).constData()), 0);
}

// Uses a bare FileList, since a Fixture enables reading as soon as it is made.
void TestFileList::nothingIsReadBeforeReadingIsEnabled()
{
    TemporaryFolder dir;
    makeFile(dir.filePath("a"));
    QVERIFY(QDir::setCurrent(dir.path()));
    FileList list;
    QVERIFY(!list.readingEnabled());
    QCOMPARE(list.folder(), dir.path());
    QCOMPARE(list.mask(), QStringLiteral("*.*"));
    Signals spy(&list);
    list.read();
    // The mask is kept although nothing is read, and serves the first reading once that is
    // enabled.
    list.setMask("*");
    QCOMPARE(spy.total(), 0);
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.mask(), QStringLiteral("*"));

    list.setReadingEnabled(true);
    list.read();
    QCOMPARE(textsOf(list), QStringList{"a"});
    // One change for two calls: read() told it, setReadingEnabled() did not.
    QCOMPARE(spy.aboutToChange.size(), 1);
    QCOMPARE(spy.changed.size(), 1);
}

void TestFileList::readingLeavesTheWorkingDirectoryOnTheFolder()
{
    Fixture f;
    makeFolder(f.path("sub"));
    f.open("sub");
    // Stands for other code that moves the working directory behind the list's back: a reading has
    // to bring it back to the list's folder.
    QVERIFY(QDir::setCurrent(f.path()));
    f.list.read();
    QCOMPARE(currentDirectory(), f.path("sub"));
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    // The same rule for a reading that the list starts itself on a new mask.
    f.list.setMask("*.txt");
    QCOMPARE(currentDirectory(), f.path("sub"));
}

void TestFileList::readingEmptiesTheSelection()
{
    Fixture f;
    makeFile(f.path("a"));
    makeFile(f.path("b"));
    f.open();
    // Something must be selected before the reading, or there would be no loss to tell.
    f.list.setCurrentIndex(1);
    Signals spy(&f.list);
    f.list.read();
    // The same two names come back, yet the selection is dropped and -1 told once: an index is not
    // carried from one reading to the next.
    QCOMPARE(f.list.currentIndex(), -1);
    QCOMPARE(spy.current.size(), 1);
    QCOMPARE(spy.current.first().first().toInt(), -1);
    QCOMPARE(spy.aboutToChange.size(), 1);
    QCOMPARE(spy.changed.size(), 1);

    // Nothing was selected: no change to tell.
    f.list.read();
    QCOMPARE(spy.current.size(), 1);
}

// A reading is long when it finds more than 100 names. `hourglasses` is 1 where the started and
// finished pair is expected, 0 where namesChanged comes alone.
void TestFileList::longReading_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("hourglasses");
    QTest::newRow("100 names") << 100 << "*" << 0;
    QTest::newRow("101 names") << 101 << "*" << 1;
    // Names found are counted, not files looked at: the test renames f100 to g100, which leaves
    // f000 to f099, exactly 100 names.
    QTest::newRow("101 files, 100 names found") << 101 << "f1*;f2*;f3*;f4*;f5*;f6*;f7*;f8*;f9*;f0*" << 0;
    // 60 files found by both patterns make 120 names, which is past the limit.
    QTest::newRow("60 files found twice") << 60 << "*;*" << 1;
    QTest::newRow("300 names") << 300 << "*" << 1;
}

void TestFileList::longReading()
{
    QFETCH(int, files);
    QFETCH(QString, mask);
    QFETCH(int, hourglasses);
    Fixture f;
    for (int i = 0; i < files; ++i)
        makeFile(f.path(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'))));
    // The row "101 names" has its file renamed as well, without effect: "*" finds g100 too.
    if (files == 101)
        QVERIFY(QFile::rename(f.path("f100"), f.path("g100"))); // found by none of the ten patterns
    // Set before the receivers are connected: reading is enabled, so this may read the folder the
    // list stands on now, and those signals would mix into `order`.
    f.list.setMask(mask);
    QList<QByteArray> order;
    connect(&f.list, &FileList::longReadingStarted, [&] { order << "started"; });
    connect(&f.list, &FileList::longReadingFinished, [&] { order << "finished"; });
    connect(&f.list, &FileList::namesChanged, [&] { order << "changed"; });
    f.open();
    // The names change inside the pair, so a receiver that shows an hourglass keeps it until the
    // new names are in place.
    if (hourglasses)
        QCOMPARE(order, (QList<QByteArray>{"started", "changed", "finished"}));
    else
        QCOMPARE(order, QList<QByteArray>{"changed"});
}

void TestFileList::longReadingFinishesWhenAReceiverThrows()
{
    Fixture f;
    // More than 100 names, so that longReadingStarted is sent at all.
    for (int i = 0; i < 150; ++i)
        makeFile(f.path(QString::number(i)));
    f.open();
    QCOMPARE(f.list.count(), 150);
    f.list.setCurrentIndex(3);
    // Made before the throwing receiver is connected: Qt calls receivers in the order of their
    // connection, so the spy has counted the signal before the exception leaves.
    Signals spy(&f.list);
    connect(&f.list, &FileList::longReadingStarted, [] { throw std::runtime_error("cursor"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.list.read());
    QCOMPARE(spy.longStarted.size(), 1);
    // The finished signal comes despite the exception; without it a window would keep its
    // hourglass for good.
    QCOMPARE(spy.longFinished.size(), 1);
    QCOMPARE(spy.aboutToChange.size(), 1);
    QCOMPARE(spy.changed.size(), 1);
    // The list is left empty and without a selection, not with the names of the reading before.
    QCOMPARE(f.list.count(), 0);
    QCOMPARE(f.list.currentIndex(), -1);
}

void TestFileList::removedFolderFailsWithTheSystemsReason()
{
    Fixture f;
    makeFolder(f.path("gone"));
    makeFile(f.path("gone/a"));
    f.open("gone");
    f.list.setCurrentIndex(0);
    // The list and the working directory are on this folder when it goes; the next reading has to
    // enter it by its path again.
    QVERIFY(QDir(f.path("gone")).removeRecursively());
    Signals spy(&f.list);
    // A direct read() throws its failure to the caller, unlike the readings that setMask() or
    // takePath() start.
    try {
        f.list.read();
        QFAIL("reading a removed folder did not fail");
    } catch (const FolderError& e) {
        // Enter means that the folder could not even be made the working directory; listing it was
        // never tried.
        QCOMPARE(e.operation(), FolderError::Operation::Enter);
        QCOMPARE(e.folder(), bytesOf(f.path("gone")));
        QCOMPARE(e.error(), ENOENT);
        const QString text = QString::fromUtf8(e.what());
        QVERIFY2(text.contains(f.path("gone")), e.what());
        QVERIFY2(text.contains(QString::fromUtf8(std::strerror(ENOENT))), e.what());
    }
    QCOMPARE(f.list.count(), 0);
    QCOMPARE(f.list.currentIndex(), -1);
    QCOMPARE(spy.aboutToChange.size(), 1);
    QCOMPARE(spy.changed.size(), 1);
    QCOMPARE(spy.current.size(), 1);
    // The two are compared with each other, as the rule is only that each start has its finish.
    QCOMPARE(spy.longStarted.size(), spy.longFinished.size());
}

// `what` names the call to make. Each of the four leads to a reading of the list's own folder,
// which has been removed by then.
void TestFileList::aReadingTheListStartsItselfTellsItsFailure_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a new mask") << "mask";
    QTest::newRow("another order") << "order";
    QTest::newRow("the order turned round") << "reversed";
    QTest::newRow("a path to a folder that cannot be entered: the list's own folder read again") << "path";
}

// What the window calls from its handlers never throws: the failure comes as readingFailed, once,
// after the list has told that it is empty, and what was to follow the reading does not happen.
void TestFileList::aReadingTheListStartsItselfTellsItsFailure()
{
    QFETCH(QString, what);
    Fixture f;
    makeFolder(f.path("gone"));
    makeFile(f.path("gone/a.txt"));
    f.open("gone");
    f.list.setCurrentIndex(0);
    QVERIFY(QDir(f.path("gone")).removeRecursively());
    Signals spy(&f.list);
    QList<FolderError> told;
    // -1 means that the failure was not told. The handler notes how many namesChanged had come by
    // then, so 1 proves that the list was emptied first.
    int changedBeforeTold = -1;
    connect(&f.list, &FileList::readingFailed, this, [&](const FolderError& failure) {
        told.append(failure);
        changedBeforeTold = int(spy.changed.size());
    });

    // An exception that passed through a window's event handler would end the program, so these
    // calls must not let one out.
    try {
        if (what == u"mask")
            f.list.setMask(QStringLiteral("*.txt"));
        else if (what == u"order")
            f.list.setOrder(ListOrder::Size);
        else if (what == u"reversed")
            f.list.setReversed(true);
        else
            f.list.takePath(f.path("nowhere/a.txt"));
    } catch (...) {
        QFAIL("the failure was thrown");
    }

    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].operation(), FolderError::Operation::Enter);
    // In the row "path" too the failure names the list's own folder, not the "nowhere" that was
    // asked for.
    QCOMPARE(told[0].folder(), bytesOf(f.path("gone")));
    QCOMPARE(told[0].error(), ENOENT);
    QCOMPARE(changedBeforeTold, 1);
    QCOMPARE(f.list.count(), 0);
    QCOMPARE(f.list.currentIndex(), -1);
    QCOMPARE(spy.aboutToChange.size(), 1);
    QCOMPARE(spy.changed.size(), 1);
    QCOMPARE(spy.current.size(), 1);
}

void TestFileList::unreadableFolderFails_data()
{
    QTest::addColumn<bool>("asNobody");
    // Held as a number, because the test gets its result back as digits, possibly from another
    // process.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("error");
    // Root reads every folder; a folder that is not a folder any more fails for everyone.
    QTest::newRow("a file where the folder was: it cannot be entered")
        << false << int(FolderError::Operation::Enter) << ENOTDIR;
    // Its owner took away the right to read it: it can be entered, not listed.
    QTest::newRow("a folder that may be passed through only: it cannot be read")
        << true << int(FolderError::Operation::Read) << EACCES;
}

void TestFileList::unreadableFolderFails()
{
    QFETCH(bool, asNobody);
    QFETCH(int, operation);
    QFETCH(int, error);
    Fixture f(asNobody ? TemporaryFolder::Reach::Nobody : TemporaryFolder::Reach::Owner);
    if (!f.dir.isValid())
        QSKIP(qPrintable(f.dir.whyNot()));
    makeFolder(f.path("sub"));
    makeFile(f.path("sub/a.txt"));
    // Without passage through the parent folder, the child running as nobody could not reach "sub"
    // at all.
    QVERIFY(ChangeMode(bytesOf(f.path()), 0755));
    // Only a file's owner or root may change its mode, and the child takes away its own right to
    // read later on.
    QVERIFY(GiveToNobody(bytesOf(f.path("sub"))));
    const QByteArray folder = bytesOf(f.path("sub"));

    // What the reading threw, as "operation errno count"; "none" when it did not fail.
    const auto readFailure = [&]() -> QByteArray {
        f.open("sub");
        // Proves that the folder was readable at first, so that the failure below comes from the
        // change and nothing else.
        if (f.list.count() != 1)
            return QByteArray("not listed at first");
        if (asNobody) {
            // 0311 leaves its owner writing and passing through but not reading: entering works,
            // listing fails with EACCES.
            if (!ChangeMode(folder, 0311))
                return QByteArray("mode not changed");
        } else {
            if (!RemoveTree(folder))
                return QByteArray("not removed");
            // A plain file now has the folder's path, so entering it fails with ENOTDIR.
            makeFile(folder);
        }
        try {
            f.list.read();
        } catch (const FolderError& e) {
            if (e.folder() != folder)
                return "another folder: " + e.folder();
            // The child's memory is lost with it, so everything worth checking goes into these
            // bytes; the final count shows whether the list was emptied.
            return QByteArray::number(int(e.operation())) + ' ' + QByteArray::number(e.error()) + ' ' +
                   QByteArray::number(f.list.count());
        }
        return QByteArray("none");
    };
    const std::optional<QByteArray> failure = asNobody ? RunAsNobody(readFailure) : readFailure();

    QVERIFY(failure);
    // The closing 0 is the count of names: a failed reading leaves none of the earlier ones.
    QCOMPARE(*failure, QByteArray::number(operation) + ' ' + QByteArray::number(error) + " 0");
}

void TestFileList::collationLocaleDecidesTheOrder()
{
    Fixture f;
    for (const QString name : {"яма", "apple", "Жук", "zoo"})
        makeFile(f.path(name));
    // Russian puts Cyrillic before Latin, English the other way round; within each alphabet the
    // order is the same.
    f.list.setCollationLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(f.list.collationLocale().language(), QLocale::Russian);
    f.open();
    QCOMPARE(textsOf(f.list), (QStringList{"Жук", "яма", "apple", "zoo"}));
    f.list.setCollationLocale(QLocale(QLocale::English));
    f.list.read();
    QCOMPARE(textsOf(f.list), (QStringList{"apple", "zoo", "Жук", "яма"}));
}

// A folder read again unchanged keeps the names of the reading before, however many: they are let
// go part way only once names come otherwise than they came then.
void TestFileList::aFolderReadAgainUnchangedKeepsItsNames()
{
    Fixture f;
    const QByteArray folder = bytesOf(f.path());
    // Many times the names a reading reads between two looks at whether the earlier ones still serve.
    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i)
        makeFile(folder + "/f" + QByteArray::number(i) + ".txt");
    f.open();
    // A reading of many names may go on after open() has returned, so the names are looked at only
    // once it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!f.list.isReading(), kLongestReading);
    QCOMPARE(f.list.count(), kFiles);
    // Held here, so that new names could not take their place in memory.
    const FileName first = f.list.names().constFirst();
    const FileName last = f.list.names().constLast();

    // The very bytes, not only the same text.
    const auto at = [](const FileName& name) { return static_cast<const void*>(name.bytes().constData()); };
    f.list.read();
    QTRY_VERIFY_WITH_TIMEOUT(!f.list.isReading(), kLongestReading);
    QCOMPARE(f.list.count(), kFiles);
    // Equal addresses mean that the earlier name itself was kept, not an equal one made again.
    QCOMPARE(at(f.list.names().constFirst()), at(first));
    QCOMPARE(at(f.list.names().constLast()), at(last));

    // One name otherwise, near the end: the list is made anew, and is the folder's.
    QCOMPARE(::rename((folder + "/f9999.txt").constData(), (folder + "/g.txt").constData()), 0);
    f.list.read();
    QTRY_VERIFY_WITH_TIMEOUT(!f.list.isReading(), kLongestReading);
    QCOMPARE(f.list.count(), kFiles);
    // The first file did not change, yet its name now lies elsewhere: a single difference replaces
    // the whole set. The next check shows that it is still equal by value.
    QVERIFY(at(f.list.names().constFirst()) != at(first));
    QCOMPARE(f.list.names().constFirst(), first);
    // g.txt sorts after all the names that begin with f, so the renamed file must have moved to
    // the end.
    QCOMPARE(f.list.names().constLast().bytes(), QByteArray("g.txt"));
    QVERIFY(!f.list.names().contains(FileName(QByteArray("f9999.txt"))));
}

void TestFileList::readingAgainListsWhatAFreshListDoes_data()
{
    // Half of `files` are in the folder at first, about two thirds at the end; `others` in the folder
    // read before.
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("others");
    QTest::newRow("small folder") << 300 << 300;
    // Past the size from which names are sorted and made on two threads.
    QTest::newRow("large folder") << 25000 << 25000;
    // Past the size whose room a reading keeps for the next: what the sorting kept goes as soon
    // as it has served, and a mask that finds fewer names keeps it again.
    QTest::newRow("huge folder") << int(2 * FileNameOrder::Sorting::kRoomKeptUpTo + 2000) << 1000;
}

// A reading in the same folder is proved against the names that the reading before had: whatever
// changed in between, the list is the one a fresh list reads, bytes and texts, in the same order.
void TestFileList::readingAgainListsWhatAFreshListDoes()
{
    QFETCH(int, files);
    QFETCH(int, others);
    Fixture f;
    const QByteArray root = bytesOf(f.path());
    // The name follows from the number alone, so later steps can find a file again: 1 gives
    // "img_1.txt", 3 gives "ёлка3.JPG". Every third number gets .JPG, and the number keeps all
    // names different.
    const auto name = [](int i) {
        // Names of the table and names sorted by the collator's keys (the emoji) among them.
        static const QByteArrayList stems{
            "Отчёт", "img_", "IMG_", "ёлка", "Ель", "zebra", "\xff\xferaw", "e\xcc\x81", "\xf0\x9f\x8e\x89 "};
        return stems[i % stems.size()] + QByteArray::number(i) + (i % 3 ? ".txt" : ".JPG");
    };
    // Even numbers only. The huge row therefore begins with kRoomKeptUpTo + 1000 files, just past
    // the size whose room is kept.
    for (int i = 0; i < files; i += 2)
        makeFile(root + '/' + name(i));
    TemporaryFolder other;
    QVERIFY(other.isValid());
    for (int i = 0; i < others; ++i)
        makeFile(bytesOf(other.path()) + '/' + name(i));

    // Gives the answer to compare with: a list that has never seen the earlier names, in the same
    // locale as the fixture's, since another locale would sort differently.
    const auto freshReading = [&](const QString& mask) {
        FileList fresh;
        fresh.setCollationLocale(QLocale(QLocale::English));
        fresh.setReadingEnabled(true);
        fresh.takePath(f.path());
        fresh.setMask(mask);
        // Its folder may be the working directory already, which takePath() does not read.
        fresh.read();
        // Thousands of names may take longer than the list waits before it lets the window go on.
        for (QDeadlineTimer deadline(kLongestReading); fresh.isReading() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return fresh.names();
    };
    const auto compareWithFresh = [&](const char* step) {
        QTRY_VERIFY_WITH_TIMEOUT(!f.list.isReading(), kLongestReading);
        // Takes over the mask of the moment, so the same comparison also serves the steps that
        // change it.
        const QList<FileName> expected = freshReading(f.list.mask());
        // Two empty lists would be equal and prove nothing.
        QVERIFY2(!expected.isEmpty(), step);
        QVERIFY2(f.list.names().size() == expected.size(), step);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY2(f.list.names()[i].bytes() == expected[i].bytes(), step);
            QVERIFY2(f.list.names()[i].text() == expected[i].text(), step);
        }
    };

    f.list.takePath(other.path()); // the names of another folder before
    f.open();
    compareWithFresh("first reading");
    // Names come, go and change their case between readings.
    for (int i = 1; i < files; i += 4)
        makeFile(root + '/' + name(i));
    // With 300 files: 150 at first, 75 odd ones added, 30 removed here, which leaves 195.
    // Multiples of ten are even, so each of them exists.
    for (int i = 0; i < files; i += 10)
        QCOMPARE(::unlink((root + '/' + name(i)).constData()), 0);
    // Only the case changes, as IMG_2.txt becomes IMG_2.TXT. A name without small ASCII letters,
    // such as ёлка12.JPG, is renamed to itself, which succeeds.
    for (int i = 2; i < files; i += 10)
        QCOMPARE(::rename((root + '/' + name(i)).constData(), (root + '/' + name(i).toUpper()).constData()),
                 0);
    f.list.read();
    compareWithFresh("read again");
    // Nothing changed since the last reading, so all the names it had can serve again.
    f.list.read();
    compareWithFresh("read again unchanged");
    // As many names as before, one of them another.
    QCOMPARE(::rename((root + '/' + name(4)).constData(), (root + '/' + name(4) + "x").constData()), 0);
    // File 4 still had its first name for the rename above: the earlier steps removed the numbers
    // ending in 0 and changed the case of those ending in 2.
    f.list.read();
    compareWithFresh("one name changed");
    // Finds the .JPG files as well, about a third of all, so most of the earlier names drop out.
    f.list.setMask("*.jpg");
    compareWithFresh("fewer names");
    f.list.setMask("*.*");
    compareWithFresh("more names");
    // QTemporaryDir cannot remove what it cannot name.
    QVERIFY(RemoveTree(root));
    QVERIFY(RemoveTree(bytesOf(other.path())));
}

void TestFileList::settingTheSameMaskDoesNothing()
{
    Fixture f;
    makeFile(f.path("a.txt"));
    f.open();
    f.list.setMask("*.txt");
    // The selection serves as a witness: a reading would drop it.
    f.list.setCurrentIndex(0);
    Signals spy(&f.list);
    f.list.setMask("*.txt");
    QCOMPARE(spy.total(), 0);
    QCOMPARE(f.list.currentIndex(), 0);
}

void TestFileList::settingAnotherMaskReads()
{
    Fixture f;
    makeFile(f.path("a.txt"));
    makeFile(f.path("b.TXT"));
    f.open();
    f.list.setMask("*.txt");
    Signals spy(&f.list);
    // Differs in case only: a new mask all the same.
    f.list.setMask("*.TXT");
    QCOMPARE(f.list.mask(), QStringLiteral("*.TXT"));
    QCOMPARE(spy.aboutToChange.size(), 1);
    QCOMPARE(spy.changed.size(), 1);
    // The same files are found, as matching ignores case; what counts as a new mask does not.
    QCOMPARE(textsOf(f.list), (QStringList{"a.txt", "b.TXT"}));
}

void TestFileList::currentIndex()
{
    Fixture f;
    makeFile(f.path("a"));
    makeFile(f.path("b"));
    f.open();
    QCOMPARE(f.list.currentIndex(), -1);
    QSignalSpy spy(&f.list, &FileList::currentIndexChanged);
    f.list.setCurrentIndex(1);
    // Setting the index it already has sends no second signal.
    f.list.setCurrentIndex(1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.last().first().toInt(), 1);
    f.list.setCurrentIndex(2); // no such row: nothing selected
    QCOMPARE(f.list.currentIndex(), -1);
    QCOMPARE(spy.size(), 2);
    // Nothing is selected already, so another index out of range changes nothing and stays silent.
    f.list.setCurrentIndex(-5);
    QCOMPARE(spy.size(), 2);
}

void TestFileList::takingAFolder_data()
{
    QTest::addColumn<QString>("path"); // "@" is the test's folder
    QTest::addColumn<QString>("folder");
    QTest::newRow("subfolder") << "@/sub"
                               << "@/sub";
    QTest::newRow("closing slash") << "@/sub/"
                                   << "@/sub";
    QTest::newRow("doubled slashes") << "@//sub"
                                     << "@/sub";
    // A relative path starts at the list's folder, which is the fixture's.
    QTest::newRow("relative to the list's folder") << "sub"
                                                   << "@/sub";
    QTest::newRow("relative with two parts") << "sub/deeper"
                                             << "@/sub/deeper";
    QTest::newRow("parent") << "@/sub/.."
                            << "@";
    QTest::newRow("root") << "/"
                          << "/";
    // There is no folder of that spelling, so the list stays where it was, and the name does not
    // become the mask either.
    QTest::newRow("case matters") << "@/SUB"
                                  << "@";
    // What is on disk decides, not the dot: this is no file with the extension "d".
    QTest::newRow("folder with a dot") << "@/folder.d"
                                       << "@/folder.d";
}

void TestFileList::takingAFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    Fixture f;
    makeFolder(f.path("sub/deeper"));
    makeFolder(f.path("folder.d"));
    makeFile(f.path("sub/in sub.txt"));
    makeFile(f.path("top.txt"));
    f.open();
    QCOMPARE(f.list.folder(), f.path());
    f.list.takePath(path.replace(u'@', f.path()));
    folder.replace(u'@', f.path());
    QCOMPARE(f.list.folder(), folder);
    QCOMPARE(f.list.folderBytes(), bytesOf(folder));
    QCOMPARE(currentDirectory(), folder);
    QCOMPARE(f.list.mask(), QStringLiteral("*.*"));
    // Contents are compared only for the two folders whose files the test made; those of "/"
    // depend on the machine.
    if (folder == f.path("sub"))
        QCOMPARE(textsOf(f.list), QStringList{"in sub.txt"});
    if (folder == f.path())
        QCOMPARE(textsOf(f.list), QStringList{"top.txt"});
}

void TestFileList::takingAFileSelectsIt()
{
    Fixture f;
    makeFolder(f.path("sub"));
    for (const QString name : {"a.txt", "b.txt", "c.txt"})
        makeFile(f.path("sub/" + name));
    QSignalSpy current(&f.list, &FileList::currentIndexChanged);
    // No open() comes before: one call changes the folder, reads it and selects the file. b.txt is
    // the second of three names, hence index 1.
    f.list.takePath(f.path("sub/b.txt"));
    QCOMPARE(f.list.folder(), f.path("sub"));
    QCOMPARE(currentDirectory(), f.path("sub"));
    QCOMPARE(f.list.mask(), QStringLiteral("*.*"));
    QCOMPARE(textsOf(f.list), (QStringList{"a.txt", "b.txt", "c.txt"}));
    QCOMPARE(f.list.currentIndex(), 1);
    QCOMPARE(current.last().first().toInt(), 1);
}

// Hidden by the mask, not by a leading dot: with *.txt set, photo.jpg is in the folder but not in
// the list. Its own name then becomes the mask so that it can be shown and selected.
void TestFileList::takingAHiddenFileMakesItTheMask()
{
    Fixture f;
    // "Photo.JPG.txt" begins like the file asked for, ignoring case, and shows that the new mask
    // must fit the whole name.
    for (const QString name : {"a.txt", "b.txt", "photo.jpg", "Photo.JPG.txt"})
        makeFile(f.path(name));
    f.open();
    f.list.setMask("*.txt");
    f.list.takePath(f.path("photo.jpg"));
    QCOMPARE(f.list.mask(), QStringLiteral("photo.jpg"));
    QCOMPARE(textsOf(f.list), QStringList{"photo.jpg"});
    QCOMPARE(f.list.currentIndex(), 0);
    QCOMPARE(f.list.folder(), f.path());
}

void TestFileList::takingAPatternMakesItTheMask()
{
    Fixture f;
    makeFolder(f.path("sub"));
    for (const QString name : {"a.txt", "b.doc", "c.TXT"})
        makeFile(f.path("sub/" + name));
    f.open();
    f.list.takePath(f.path("sub/*.txt"));
    QCOMPARE(f.list.folder(), f.path("sub"));
    QCOMPARE(f.list.mask(), QStringLiteral("*.txt"));
    QCOMPARE(textsOf(f.list), (QStringList{"a.txt", "c.TXT"}));
    // A pattern names no single file, so nothing is selected.
    QCOMPARE(f.list.currentIndex(), -1);

    // The folder is the same as before; only the mask differs, and that is enough for another
    // reading.
    f.list.takePath(f.path("sub/?.doc"));
    QCOMPARE(f.list.mask(), QStringLiteral("?.doc"));
    QCOMPARE(textsOf(f.list), QStringList{"b.doc"});
}

void TestFileList::takingADisplayName()
{
    Fixture f;
    makeFile(f.path("a"));
    makeFile(f.path("b"));
    f.open();
    f.list.setCurrentIndex(1);
    Signals spy(&f.list);
    // There is neither a folder nor a file of this name, so the list stays on its folder and reads
    // it again.
    f.list.takePath(QStringLiteral("Компьютер"));
    QCOMPARE(f.list.folder(), f.path());
    QCOMPARE(currentDirectory(), f.path());
    QCOMPARE(textsOf(f.list), (QStringList{"a", "b"}));
    // Read again: the selection is gone.
    QCOMPARE(spy.changed.size(), 1);
    QCOMPARE(f.list.currentIndex(), -1);
    QCOMPARE(f.list.mask(), QStringLiteral("*.*"));
}

void TestFileList::takingADisplayNameOfASubfolder()
{
    Fixture f;
    makeFolder(f.path("Корзина"));
    makeFile(f.path("Корзина/мусор.txt"));
    f.open();
    // The same kind of word as a tree may show, but here a subfolder bears it, and the real folder
    // wins.
    f.list.takePath(QStringLiteral("Корзина"));
    QCOMPARE(f.list.folder(), f.path("Корзина"));
    QCOMPARE(currentDirectory(), f.path("Корзина"));
    QCOMPARE(textsOf(f.list), QStringList{"мусор.txt"});
}

void TestFileList::takingAFolderThatIsGone()
{
    Fixture f;
    makeFile(f.path("a"));
    makeFolder(f.path("gone"));
    f.open();
    QVERIFY(QDir(f.path("gone")).removeRecursively());
    // Selected so that the fallback shows: the list reads its own folder again and the index goes
    // to -1.
    f.list.setCurrentIndex(0);
    QSignalSpy changed(&f.list, &FileList::namesChanged);
    f.list.takePath(f.path("gone")); // must not throw
    QCOMPARE(f.list.folder(), f.path());
    QCOMPARE(currentDirectory(), f.path());
    QCOMPARE(textsOf(f.list), QStringList{"a"});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.list.currentIndex(), -1);
}

// Root enters every folder, so the list is worked in a child process that has become nobody.
void TestFileList::takingAFolderWithoutPermission()
{
    Fixture f(TemporaryFolder::Reach::Nobody);
    if (!f.dir.isValid())
        QSKIP(qPrintable(f.dir.whyNot()));
    makeFolder(f.path("open"));
    makeFolder(f.path("closed"));
    makeFolder(f.path("passable"));
    makeFile(f.path("open/visible.txt"));
    makeFile(f.path("closed/secret.txt"));
    makeFile(f.path("passable/unlistable.txt"));
    QVERIFY(ChangeMode(bytesOf(f.path()), 0755));
    QVERIFY(ChangeMode(bytesOf(f.path("open")), 0755));
    // 0700 keeps nobody out altogether, while 0711 on "passable" lets it enter but not list. The
    // list must come back from both.
    QVERIFY(ChangeMode(bytesOf(f.path("closed")), 0700));
    QVERIFY(ChangeMode(bytesOf(f.path("passable")), 0711));
    const QStringList others{f.path("closed"), f.path("passable"), f.path("closed/secret.txt")};

    // What the list is on after each step: its folder, the working directory, its names and its
    // selection.
    const auto state = [](const FileList& list) {
        return QStringList{list.folder(), currentDirectory(), textsOf(list).join(u','),
                           QString::number(list.currentIndex())}
            .join(u'|');
    };
    const std::optional<QByteArray> seen = RunAsNobody([&] {
        // The list starts on the working directory, so the child must be in the open folder before
        // it makes one.
        if (::chdir(bytesOf(f.path("open")).constData()) != 0)
            return QByteArray("cannot enter the open folder");
        FileList list;
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        list.read();
        list.setCurrentIndex(0);
        QStringList states{state(list)};
        for (const QString& other : others) {
            list.takePath(other);
            states << state(list);
            // Selected again, so that the -1 of the next step comes from that step's own reading.
            list.setCurrentIndex(0);
        }
        return states.join(u'\n').toUtf8();
    });
    QVERIFY2(seen, "the child could not work as nobody");

    const QString openFolder = f.path("open");
    const QString selected = openFolder + "|" + openFolder + "|visible.txt|0";
    // Both the list's folder and the working directory must be back on "open"; a list that entered
    // "passable" and then failed to read it would show in the second field.
    const QString readAgain = openFolder + "|" + openFolder + "|visible.txt|-1";
    QCOMPARE(QString::fromUtf8(*seen).split(u'\n'), (QStringList{selected, readAgain, readAgain, readAgain}));
}

void TestFileList::takingTheSamePathTwiceDoesNothing()
{
    Fixture f;
    makeFolder(f.path("sub"));
    makeFile(f.path("sub/a"));
    f.open();
    f.list.takePath(f.path("sub"));
    Signals spy(&f.list);
    // The list is there already, so nothing is read and no signal sent. This is what lets a window
    // pass the same path on repeatedly at no cost.
    f.list.takePath(f.path("sub"));
    QCOMPARE(spy.total(), 0);
    QCOMPARE(f.list.folder(), f.path("sub"));
}

void TestFileList::takingTheSelectedFileDoesNothing()
{
    Fixture f;
    makeFile(f.path("a"));
    makeFile(f.path("b"));
    f.open();
    f.list.takePath(f.path("b"));
    QCOMPARE(f.list.currentIndex(), 1);
    Signals spy(&f.list);
    // Folder and selection already fit the path, so the whole call has no effect.
    f.list.takePath(f.path("b"));
    QCOMPARE(spy.total(), 0);
    QCOMPARE(f.list.currentIndex(), 1);
    // Another file of the same folder is selected without reading again.
    f.list.takePath(f.path("a"));
    QCOMPARE(f.list.currentIndex(), 0);
    QCOMPARE(spy.changed.size(), 0);
}

// With reading disabled the list still changes its folder and the working directory, without a
// signal and without names.
void TestFileList::takingAPathWhileReadingIsDisabledMovesOnly()
{
    TemporaryFolder dir;
    makeFile(dir.filePath("a"));
    FileList list;
    Signals spy(&list);
    list.takePath(dir.path());
    QCOMPARE(list.folder(), dir.path());
    QCOMPARE(currentDirectory(), dir.path());
    QCOMPARE(list.count(), 0);
    QCOMPARE(spy.total(), 0);
}

void TestFileList::takingAFolderThroughALinkUsesTheRealPath()
{
    Fixture f;
    makeFolder(f.path("real"));
    makeFile(f.path("real/x"));
    QVERIFY(QFile::link(f.path("real"), f.path("link")));
    f.open();
    f.list.takePath(f.path("link"));
    // The link's own path is not kept, so folder() agrees with what the system reports as the
    // working directory.
    QCOMPARE(f.list.folder(), f.path("real"));
    QCOMPARE(textsOf(f.list), QStringList{"x"});
}

// The list needs no window system, but it does need an application object, as long readings are
// finished from the event loop.
QTEST_GUILESS_MAIN(TestFileList)
#include "test_filelist.moc"
