#include "BatchReport.h"
#include "DiskFiles.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FolderError.h"
#include "FolderSnapshot.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"
#include "Meddle.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kList = "list"; // the list's folder below the test's root

// The test's root folder; it goes by the bytes of its names, which QTemporaryDir cannot remove
// when they are not UTF-8.
QByteArray Root(QTemporaryDir& dir)
{
    dir.setAutoRemove(false);
    return QFile::encodeName(dir.path());
}

struct RootRemover
{
    QByteArray root;
    ~RootRemover()
    {
        if (!root.isEmpty())
            RemoveTree(root);
    }
};

// Each file holds its own path below the root, so that where it went can be read back.
void Create(const QByteArray& root, const QByteArray& relative, const QByteArray& content = {})
{
    const qsizetype slash = relative.lastIndexOf('/');
    if (slash > 0)
        QDir().mkpath(QFile::decodeName(root + '/' + relative.left(slash)));
    WriteFile(root + '/' + relative, content.isEmpty() ? relative : content);
}

QByteArrayList Sorted(QByteArrayList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The words the window would show for a re-read's failure; empty when there was none.
QString ReadFailureText(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const FolderError& e) {
        return FolderFailureText(e);
    } catch (const std::exception& e) {
        return QStringLiteral("not a folder error: ") + QString::fromLocal8Bit(e.what());
    }
}

} // namespace

// Faults, races and awkward names, each through the batch workflow that the main window runs.
// Whatever happens, no content may be lost or duplicated, and each file that was renamed carries
// what its old name held.
class TestBatchFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The system's words for the reasons stay the same on every machine.
        std::setlocale(LC_ALL, "C.UTF-8");
    }

    void faults_data();
    void faults();
    void noWritePermission_data();
    void noWritePermission();
    void hundredThousandFiles();
};

void TestBatchFaults::faults_data()
{
    QTest::addColumn<QByteArrayList>("files");  // listed, in the list's folder
    QTest::addColumn<QByteArrayList>("others"); // below the root; not listed unless the mask finds them
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("prefix"); // "{root}" stands for the test's root folder
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Meddle>("meddle");
    QTest::addColumn<QByteArray>("meddled");  // the name the meddling is about
    QTest::addColumn<QByteArrayList>("tree"); // every file below the root afterwards
    QTest::addColumn<QString>("message");     // the main window's message; empty when none
    QTest::addColumn<bool>("readFails");

    const QByteArrayList abc{"a.txt", "b.txt", "c.txt"};
    const QString all = QStringLiteral("*.*");
    const auto row = [&](const char* name, const QByteArrayList& files, const QString& prefix,
                         Meddle meddle = Meddle::Nothing, const QByteArray& meddled = {}) -> QTestData& {
        return QTest::newRow(name) << files << QByteArrayList{} << all << prefix << QString() << meddle
                                   << meddled;
    };

    row("a listed file removed before execute", abc, "n", Meddle::RemoveFile, "b.txt")
        << QByteArrayList{"list/n1.txt", "list/n3.txt"}
        << FailureText(1, 3, {"«b.txt» → «n2.txt»: файл не найден"}) << false;
    row("a listed file removed whose new name is its own", {"1.txt", "b.txt"}, "", Meddle::RemoveFile,
        "1.txt")
        << QByteArrayList{"list/2.txt"} << FailureText(1, 2, {"«1.txt» → «1.txt»: файл не найден"}) << false;
    row("a target made by another program after the reading", abc, "n", Meddle::CreateFile, "n2.txt")
        << QByteArrayList{"list/b.txt", "list/n1.txt", "list/n2.txt", "list/n3.txt"}
        << FailureText(1, 3, {"«b.txt» → «n2.txt»: имя уже занято"}) << false;
    // The name is renamed as it was listed; the folder goes with everything in it, and the list,
    // which shows no folders, no longer shows it.
    row("a listed file made a folder", abc, "n", Meddle::MakeFolder, "b.txt")
        << QByteArrayList{"list/n1.txt", "list/n2.txt/inside", "list/n3.txt"} << QString() << false;
    row("the list's folder renamed", abc, "n", Meddle::MoveFolder)
        << QByteArrayList{"moved/a.txt", "moved/b.txt", "moved/c.txt"}
        << FailureText(3, 3,
                       {"«a.txt»: нет такой папки", "«b.txt»: нет такой папки", "«c.txt»: нет такой папки"})
        << true;
    row("the list's folder removed", abc, "n", Meddle::RemoveFolder)
        << QByteArrayList{}
        << FailureText(3, 3,
                       {"«a.txt»: нет такой папки", "«b.txt»: нет такой папки", "«c.txt»: нет такой папки"})
        << true;

    // 250 + "1" + ".txt" is 255 bytes, the most a name may have.
    const QString p250(250, u'p');
    row("a new name of exactly 255 bytes", {"a.txt"}, p250)
        << QByteArrayList{"list/" + p250.toUtf8() + "1.txt"} << QString() << false;
    row("a new name of 256 bytes", {"a.txt"}, p250 + u'p')
        << QByteArrayList{"list/a.txt"}
        << FailureText(1, 1, {"«a.txt» → «" + p250 + "p1.txt»: слишком длинное имя"}) << false;
    const QString ya125(125, u'я'); // two bytes each
    row("255 bytes of Cyrillic", {"a.txt"}, ya125)
        << QByteArrayList{"list/" + ya125.toUtf8() + "1.txt"} << QString() << false;
    row("256 bytes of Cyrillic", {"a.txt"}, ya125 + u'p')
        << QByteArrayList{"list/a.txt"}
        << FailureText(1, 1, {"«a.txt» → «" + ya125 + "p1.txt»: слишком длинное имя"}) << false;

    // Names the shell or a decoder might trip over are ordinary bytes to the batch.
    row("awkward old names", {"line\nbreak.txt", "back\\slash.txt", "-dash.txt", " space.txt", "caf\xE9.txt"},
        "n")
        << QByteArrayList{"list/n1.txt", "list/n2.txt", "list/n3.txt", "list/n4.txt", "list/n5.txt"}
        << QString() << false;
    row("a leading dash in the prefix", {"a.txt"}, "-rf ")
        << QByteArrayList{"list/-rf 1.txt"} << QString() << false;
    row("a leading space in the prefix", {"a.txt"}, " ")
        << QByteArrayList{"list/ 1.txt"} << QString() << false;
    row("a newline in the prefix", {"a.txt"}, "a\nb")
        << QByteArrayList{"list/a\nb1.txt"} << QString() << false;
    row("a backslash in the prefix", {"a.txt"}, "a\\")
        << QByteArrayList{"list/a\\1.txt"} << QString() << false;
    QTest::newRow("a backslash and a newline in the suffix")
        << QByteArrayList{"a.txt"} << QByteArrayList{} << all << QString() << "\\x\ny" << Meddle::Nothing
        << QByteArray() << QByteArrayList{"list/1\\x\ny.txt"} << QString() << false;
    row("a name that is not UTF-8 keeps its bytes", {"\xFF\xFE.d\xE9t"}, "n")
        << QByteArrayList{"list/n1.d\xE9t"} << QString() << false;
    row("a listed name that is not UTF-8 removed", {"a.txt", "caf\xE9.txt"}, "n", Meddle::RemoveFile,
        "caf\xE9.txt")
        << QByteArrayList{"list/n1.txt"} << FailureText(1, 2, {"«caf\uFFFD.txt» → «n2.txt»: файл не найден"})
        << false;

    // A "/" makes the new name a path; it never replaces a file wherever it leads.
    QTest::newRow("a prefix with a folder moves the files into it")
        << abc << QByteArrayList{"list/sub/keep"} << all << "sub/" << QString() << Meddle::Nothing
        << QByteArray()
        << QByteArrayList{"list/sub/1.txt", "list/sub/2.txt", "list/sub/3.txt", "list/sub/keep"} << QString()
        << false;
    row("a prefix with a missing folder", {"a.txt"}, "nowhere/")
        << QByteArrayList{"list/a.txt"} << FailureText(1, 1, {"«a.txt» → «nowhere/1.txt»: нет такой папки"})
        << false;
    QTest::newRow("a prefix with .. moves the files up, never over a file")
        << abc << QByteArrayList{"2.txt"} << all << "../" << QString() << Meddle::Nothing << QByteArray()
        << QByteArrayList{"1.txt", "2.txt", "3.txt", "list/b.txt"}
        << FailureText(1, 3, {"«b.txt» → «../2.txt»: имя уже занято"}) << false;
    row("a prefix of .. alone is part of the name", {"a.txt"}, "..")
        << QByteArrayList{"list/..1.txt"} << QString() << false;
    QTest::newRow("a prefix with an absolute path")
        << QByteArrayList{"a.txt", "b.txt"} << QByteArrayList{"elsewhere/2.txt"} << all << "{root}/elsewhere/"
        << QString() << Meddle::Nothing << QByteArray()
        << QByteArrayList{"elsewhere/1.txt", "elsewhere/2.txt", "list/b.txt"}
        << FailureText(1, 2, {"«b.txt» → «{root}/elsewhere/2.txt»: имя уже занято"}) << false;

    // The second find of a name fails: the file has its new name by then. A file whose first
    // find keeps its name is renamed at its second.
    QTest::newRow("two names found twice by overlapping patterns")
        << QByteArrayList{"a1.txt", "a2.txt", "b.txt"} << QByteArrayList{} << "*.txt;a*.txt"
        << "n" << QString() << Meddle::Nothing << QByteArray()
        << QByteArrayList{"list/n1.txt", "list/n3.txt", "list/n5.txt"}
        << FailureText(2, 5, {"«a1.txt» → «n2.txt»: файл не найден", "«a2.txt» → «n4.txt»: файл не найден"})
        << false;
    QTest::newRow("a name found twice that keeps its name the first time")
        << QByteArrayList{"1.txt", "b.txt"} << QByteArrayList{} << "*.txt;1*" << QString() << QString()
        << Meddle::Nothing << QByteArray() << QByteArrayList{"list/2.txt", "list/3.txt"} << QString()
        << false;
}

void TestBatchFaults::faults()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArrayList, others);
    QFETCH(QString, mask);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(Meddle, meddle);
    QFETCH(QByteArray, meddled);
    QFETCH(QByteArrayList, tree);
    QFETCH(QString, message);
    QFETCH(bool, readFails);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = Root(dir);
    const RootRemover remover{root};
    const QByteArray folder = root + '/' + kList;
    QVERIFY(MakeFolder(folder));
    for (const QByteArray& name : files)
        Create(root, kList + '/' + name);
    for (const QByteArray& name : others)
        Create(root, name);
    prefix.replace(QStringLiteral("{root}"), dir.path());
    message.replace(QStringLiteral("{root}"), dir.path());

    FileList list;
    ShowFolder(list, folder, mask);
    const QByteArrayList listed = ListedNames(list);

    QVERIFY(ApplyMeddle(meddle, folder, meddled));

    const FolderSnapshot before = FolderSnapshot::Take(root);
    const ListedBatchOutcome batch = RunListedBatch(list, prefix, suffix, 1);
    const QList<RenameResult>& results = batch.results;
    const FolderSnapshot after = FolderSnapshot::Take(root);

    QCOMPARE(results.size(), listed.size());
    const QString losses = before.lossesAfter(after, kList, results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(Sorted(after.files().keys()), Sorted(tree));
    QCOMPARE(BatchFailureText(results), message);

    if (readFails) {
        QCOMPARE(ReadFailureText(batch.readFailure),
                 QStringLiteral("Не удаётся перейти в папку \"%1\": %2")
                     .arg(QFile::decodeName(folder), QStringLiteral("папка не найдена")));
        QCOMPARE(list.count(), 0);
    } else {
        QCOMPARE(ReadFailureText(batch.readFailure), QString());
        // The list shows the folder as it now is.
        QByteArrayList shown;
        for (const QByteArray& path : tree) {
            const QByteArray name = path.mid(kList.size() + 1);
            if (path.startsWith(kList + '/') && !name.contains('/') && !name.startsWith('.'))
                shown.append(name);
        }
        QCOMPARE(Sorted(ListedNames(list)), Sorted(shown));
    }
}

// Root ignores permissions: the batch runs as `nobody` in a child process, and tells back the
// message the window would show.
void TestBatchFaults::noWritePermission_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder others may only read")
        << 0755u << FailureText(2, 2, {"«a.txt» → «1.txt»: нет доступа", "«b.txt» → «2.txt»: нет доступа"});
    QTest::newRow("a sticky folder with another user's files")
        << 01777u << FailureText(2, 2, {"«a.txt» → «1.txt»: нет доступа", "«b.txt» → «2.txt»: нет доступа"});
}

void TestBatchFaults::noWritePermission()
{
    QFETCH(unsigned, mode);
    QFETCH(QString, message);
    TemporaryFolder dir(TemporaryFolder::Reach::Nobody);
    if (!dir.isValid())
        QSKIP(qPrintable(dir.whyNot()));
    const QByteArray root = dir.bytes();
    QVERIFY(ChangeMode(root, 0755));
    const QByteArray folder = root + '/' + kList;
    QVERIFY(MakeFolder(folder));
    Create(root, "list/a.txt");
    Create(root, "list/b.txt");
    QVERIFY(ChangeMode(folder, mode));
    const FolderSnapshot before = FolderSnapshot::Take(root);

    QList<RenameResult> results;
    const std::optional<QByteArray> told = RunAsNobody([&] {
        FileList list;
        ShowFolder(list, folder);
        const ListedBatchOutcome batch = RunListedBatch(list, QString(), QString(), 1);
        QByteArray out = BatchFailureText(batch.results).toUtf8() + '\0' +
                         ReadFailureText(batch.readFailure).toUtf8() + '\0';
        for (const RenameResult& r : batch.results)
            out += r.oldName + '\0' + r.newName + '\0' + QByteArray::number(r.renamed) + '\0';
        return out;
    });

    QVERIFY(told);
    const QByteArrayList parts = told->split('\0');
    QVERIFY(parts.size() >= 2);
    QCOMPARE(QString::fromUtf8(parts[0]), message);
    QCOMPARE(QString::fromUtf8(parts[1]), QString()); // the list still reads its folder
    for (qsizetype i = 2; i + 2 < parts.size(); i += 3) {
        RenameResult r;
        r.oldName = parts[i];
        r.newName = parts[i + 1];
        r.renamed = parts[i + 2] == "1";
        results.append(r);
    }
    QCOMPARE(results.size(), 2);
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), kList, results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(FileNamesIn(folder), QByteArrayList({"a.txt", "b.txt"}));
}

// One batch of 100,000 files, a hundred of whose new names are taken: every content stays, the
// message lists ten of the failures and counts the rest.
void TestBatchFaults::hundredThousandFiles()
{
    constexpr int kFiles = 100000;
    constexpr int kTaken = 100;
    // A memory file system where there is one: the case is about the batch, not the disk.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                          ? shm + QStringLiteral("/kvilton-faults-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/kvilton-faults-XXXXXX"));
    QVERIFY(dir.isValid());
    const QByteArray root = Root(dir);
    const RootRemover remover{root};
    const QByteArray folder = root + '/' + kList;
    QVERIFY(MakeFolder(folder));
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray name = "f" + QByteArray::number(i).rightJustified(6, '0') + ".dat";
        WriteFile(folder + '/' + name, name);
    }
    FileList list;
    ShowFolder(list, folder);
    QCOMPARE(list.count(), kFiles);
    // Taken names, spread over the batch; the new names are "n" + six digits.
    for (int i = 0; i < kTaken; ++i) {
        const QByteArray name = "n" + QByteArray::number(i * 997 + 500).rightJustified(6, '0') + ".dat";
        WriteFile(folder + '/' + name, "taken " + name);
    }
    const FolderSnapshot before = FolderSnapshot::Take(root);

    const ListedBatchOutcome batch = RunListedBatch(list, QStringLiteral("n"), QString(), 6);
    const QList<RenameResult>& results = batch.results;

    QCOMPARE(results.size(), kFiles);
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), kList, results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    const qsizetype failed =
        std::count_if(results.begin(), results.end(), [](const RenameResult& r) { return !r.renamed; });
    QCOMPARE(failed, kTaken);
    const QString text = BatchFailureText(results);
    QVERIFY2(
        text.startsWith(QStringLiteral(
            "Не переименовано файлов: 100 из 100000.\n\n«f000499.dat» → «n000500.dat»: имя уже занято\n")),
        qPrintable(text.left(200)));
    QVERIFY2(text.endsWith(QStringLiteral("\nи ещё 90")), qPrintable(text.right(100)));
    QCOMPARE(ReadFailureText(batch.readFailure), QString());
    // A reading of this many new names may take longer than the list waits for it.
    WaitForReading(list);
    QCOMPARE(list.count(), kFiles + kTaken);
}

QTEST_GUILESS_MAIN(TestBatchFaults)
#include "test_batchfaults.moc"
