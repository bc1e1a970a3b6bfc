#include "ApplicationTestMain.h"
#include "DiskFiles.h"
#include "DryRunCheck.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "LoopMount.h"
#include "Meddle.h"
#include "RenameNoReplace.h"
#include "TApplication.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSpinEdit.h"
#include "WidgetEvents.h"
#include "WindowFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <unistd.h>

using Way = RenameNoReplace::Way;
Q_DECLARE_METATYPE(RenameNoReplace::Way)

namespace {

const QString kExt4 = QStringLiteral("ext4");
const QString kExFat = QStringLiteral("exFAT");
const QString kNtfs = QStringLiteral("NTFS");
const QString kFat = QStringLiteral("FAT");

QByteArrayList Sorted(QByteArrayList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The real system calls, except that the final rename of the claim way fails.
struct RenameOntoClaimFails : RenameCalls
{
    int rename(int, const char*, const char*) const override { return EBUSY; }
};

} // namespace

// Batches on the file systems users rename on, each a small image mounted on a loop device:
// ext4 (renameat2 with the flag), NTFS through ntfs-3g (no flag, hard links), exFAT through
// exfat-fuse and FAT through fusefat (no flag, no hard links, case-insensitive). Needs root, loop devices and
// /dev/fuse; a file system that cannot be mounted skips its cases and says why. Every case compares the
// contents before and after: nothing lost, nothing duplicated, nothing left behind.
class TestFileSystems : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;
    std::map<QString, std::unique_ptr<LoopMount>> mounts;
    int folders = 0;

    // The mount of a case, or null after QSKIP. Each file system is mounted when a case first
    // asks for it: a run of one file system's rows (tests/CMakeLists.txt makes one for each)
    // mounts that one alone, and skips only where that one cannot be mounted.
    LoopMount* mountOf(const QString& fs)
    {
        auto found = mounts.find(fs);
        if (found == mounts.end()) {
            std::unique_ptr<LoopMount> made;
            if (fs == kExt4)
                made = std::make_unique<LoopMount>(LoopMount::Kind::Ext4);
            else if (fs == kExFat)
                made = std::make_unique<LoopMount>(LoopMount::Kind::ExFat);
            // Windows names, as desktops mount NTFS sticks: ":" and the like are refused.
            else if (fs == kNtfs)
                made = std::make_unique<LoopMount>(LoopMount::Kind::Ntfs, QStringList{"windows_names"});
            else
                made = std::make_unique<LoopMount>(LoopMount::Kind::Fat);
            found = mounts.emplace(fs, std::move(made)).first;
        }
        LoopMount* mount = found->second.get();
        return mount->isMounted() ? mount : nullptr;
    }
    // A fresh folder on the mount for each case.
    QByteArray freshFolder(const LoopMount& mount)
    {
        const QByteArray folder = mount.path() + "/case" + QByteArray::number(++folders);
        return MakeFolder(folder) ? folder : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // The system's words for the reasons stay the same on every machine.
        std::setlocale(LC_ALL, "C.UTF-8");
        fixture = std::make_unique<WindowFixture>();
    }
    void cleanupTestCase() { mounts.clear(); }
    void init() { fixture->record(); }

    void window_data();
    void window();
    void wayRemembered_data();
    void wayRemembered();
    void claimRecognised_data();
    void claimRecognised();
    void readOnly_data();
    void readOnly();
    void dryRun_data();
    void dryRun();
    void dryRunOfGeneratedFolders_data();
    void dryRunOfGeneratedFolders();
};

void TestFileSystems::window_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QByteArrayList>("files"); // in the list's folder, each holding its path
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<Meddle>("meddle"); // after the list was read
    QTest::addColumn<QByteArray>("meddled");
    QTest::addColumn<QByteArrayList>("tree"); // every file afterwards
    QTest::addColumn<QStringList>("told");

    const QByteArrayList abc{"a.txt", "b.txt", "c.txt"};
    for (const QString& fs : {kExt4, kNtfs, kExFat, kFat}) {
        const auto row = [&](const char* what, const QByteArrayList& files, const QString& prefix,
                             Meddle meddle = Meddle::Nothing, const QByteArray& meddled = {}) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(fs), what)
                   << fs << files << prefix << meddle << meddled;
        };
        const QString refused = QStringLiteral("файловая система не принимает такое имя");
        row("a plain batch", abc, "n")
            << QByteArrayList{"list/n1.txt", "list/n2.txt", "list/n3.txt"} << QStringList{};
        row("a taken name", {"a.txt", "b.txt", "n2.txt"}, "n")
            << QByteArrayList{"list/b.txt", "list/n1.txt", "list/n3.txt"}
            << QStringList{"warning: " + FailureText(1, 3,
                                                     {"«b.txt» → «n2.txt»: имя было занято файлом «n2.txt», "
                                                      "который позже стал «n3.txt»"})};
        if (fs != kFat) {
            row("a Cyrillic batch", {"отчёт.txt", "Фото.jpg"}, "фото_")
                << QByteArrayList{"list/фото_1.txt", "list/фото_2.jpg"} << QStringList{};
        } else {
            // fusefat has no character set for names beyond ASCII.
            row("Cyrillic new names", {"a.txt", "b.jpg"}, "фото_")
                << QByteArrayList{"list/a.txt", "list/b.jpg"}
                << QStringList{"warning: " + FailureText(2, 2,
                                                         {"«a.txt» → «фото_1.txt»: " + refused,
                                                          "«b.jpg» → «фото_2.jpg»: " + refused})};
        }
        row("a target made between listing and renaming", abc, "n", Meddle::CreateFile, "n3.txt")
            << QByteArrayList{"list/c.txt", "list/n1.txt", "list/n2.txt", "list/n3.txt"}
            << QStringList{"warning: " + FailureText(1, 3, {"«c.txt» → «n3.txt»: имя уже занято"})};
        // fusefat moves no folder onto another.
        if (fs != kFat) {
            row("a listed file made a folder", abc, "n", Meddle::MakeFolder, "b.txt")
                << QByteArrayList{"list/n1.txt", "list/n2.txt/inside", "list/n3.txt"} << QStringList{};
        }
        row("a change of case only", {"IMG1.JPG", "IMG2.JPG"}, "img")
            << QByteArrayList{"list/img1.JPG", "list/img2.JPG"} << QStringList{};
        if (fs != kExt4) {
            row("a name the file system refuses", {"a.txt"}, "a:")
                << QByteArrayList{"list/a.txt"}
                << QStringList{"warning: " + FailureText(1, 1, {"«a.txt» → «a:1.txt»: " + refused})};
        }
        if (fs == kExFat || fs == kFat) {
            row("a name taken in another case", {"a.jpg", "IMG1.JPG"}, "img")
                << QByteArrayList{"list/a.jpg", "list/img2.JPG"}
                << QStringList{"warning: " + FailureText(1, 2, {"«a.jpg» → «img1.jpg»: имя уже занято"})};
        }
    }
}

// Through the main window, as a user renames on a stick.
void TestFileSystems::window()
{
    QFETCH(QString, fs);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, prefix);
    QFETCH(Meddle, meddle);
    QFETCH(QByteArray, meddled);
    QFETCH(QByteArrayList, tree);
    QFETCH(QStringList, told);

    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    const QByteArray folder = root + "/list";
    QVERIFY(MakeFolder(folder));
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, "list/" + name);
    auto form = fixture->shownForm(folder);
    QByteArrayList listed;
    for (const QString& name : ShownNames(form->FileListBox1))
        listed.append(QFile::encodeName(name));
    QCOMPARE(Sorted(listed), Sorted(files));
    form->LabeledEdit1->setText(prefix);
    const RenamePlan plan =
        PlanListed(*form->Files(), prefix, form->LabeledEdit2->text(), form->SpinEdit1->Value());
    QVERIFY(ApplyMeddle(meddle, folder, meddled));
    const FolderSnapshot before = FolderSnapshot::Take(root);

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

    const FolderSnapshot after = FolderSnapshot::Take(root);
    const QString losses = before.lossesAfter(after, "list", WindowFixture::ResultsFromDisk(plan));
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(Sorted(after.files().keys()), Sorted(tree));
    QCOMPARE(ToldMessages(fixture->messages()), told);
    QVERIFY(!form->LbSpeedButton1->isDown());
}

void TestFileSystems::wayRemembered_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<Way>("way");
    QTest::newRow("ext4: the flag") << kExt4 << Way::Flag;
    QTest::newRow("NTFS: link and unlink") << kNtfs << Way::Link;
    QTest::newRow("exFAT: claim and rename") << kExFat << Way::Claim;
    QTest::newRow("FAT: claim and rename") << kFat << Way::Claim;
}

// Which way each file system takes, as a batch learns it from its first file.
void TestFileSystems::wayRemembered()
{
    QFETCH(QString, fs);
    QFETCH(Way, way);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    const QByteArrayList names{"a.txt", "b.txt", "c.txt"};
    for (const QByteArray& name : names)
        WriteFile(root + '/' + name, name);
    const FolderSnapshot before = FolderSnapshot::Take(root);
    const FileDescriptor folder = OpenFolder(root);
    QVERIFY(folder.get() >= 0);

    RenameNoReplace rename(folder.get());
    QList<RenameResult> results;
    for (const QByteArray& name : names) {
        RenameResult& result = results.emplace_back();
        result.oldName = name;
        result.newName = "new-" + name;
        result.renamed = rename(name, result.newName) == 0;
        QVERIFY(result.renamed);
        QCOMPARE(rename.firstWay(), way);
    }

    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), {}, results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

void TestFileSystems::claimRecognised_data()
{
    QTest::addColumn<QString>("fs");
    QTest::newRow("exFAT") << kExFat;
    QTest::newRow("FAT") << kFat;
}

// exfat-fuse and fusefat number one file differently for each spelling it is looked up by; by
// the claim's own spelling it is recognised, so that a claim the rename did not replace goes
// again.
void TestFileSystems::claimRecognised()
{
    QFETCH(QString, fs);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    WriteFile(root + "/a.txt", "a.txt");
    const FileDescriptor folder = OpenFolder(root);
    QVERIFY(folder.get() >= 0);
    const RenameOntoClaimFails calls;

    RenameNoReplace rename(folder.get(), Way::Claim, calls);
    QCOMPARE(rename("a.txt", "B.txt"), EBUSY);

    QCOMPARE(FileNamesIn(root), QByteArrayList{"a.txt"});
    QCOMPARE(ReadFile(root + "/a.txt").value_or(QByteArray()), QByteArray("a.txt"));
}

// A file system mounted read-only says so, not «нет доступа». ext4 alone can be mounted again
// read-only in place.
void TestFileSystems::readOnly_data()
{
    QTest::addColumn<QString>("fs");
    QTest::newRow(qPrintable(kExt4)) << kExt4;
}

void TestFileSystems::readOnly()
{
    QFETCH(QString, fs);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    WriteFile(root + "/a.txt", "a.txt");
    WriteFile(root + "/b.txt", "b.txt");
    auto form = fixture->shownForm(root);
    const FolderSnapshot before = FolderSnapshot::Take(root);
    QVERIFY(mount->remount(true));
    struct Writable
    {
        LoopMount* mount;
        ~Writable() { mount->remount(false); }
    } writable{mount};

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

    QCOMPARE(ToldMessages(fixture->messages()),
             QStringList{"warning: " + FailureText(2, 2,
                                                   {"«a.txt» → «1.txt»: диск только для чтения",
                                                    "«b.txt» → «2.txt»: диск только для чтения"})});
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

void TestFileSystems::dryRun_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("renamed"); // the files the dry run says will be renamed
    for (const QString& fs : {kExt4, kNtfs, kExFat, kFat}) {
        const bool caseless = fs == kExFat || fs == kFat;
        QTest::addRow("%s: a change of case only", qPrintable(fs))
            << fs << QByteArrayList{"IMG1.JPG", "IMG2.JPG"} << "img" << QStringList{"IMG1.JPG", "IMG2.JPG"};
        QTest::addRow("%s: a name taken in another case", qPrintable(fs))
            << fs << QByteArrayList{"a.jpg", "IMG1.JPG"} << "img"
            << (caseless ? QStringList{"IMG1.JPG"} : QStringList{"a.jpg", "IMG1.JPG"});
        QTest::addRow("%s: a name freed in another case", qPrintable(fs))
            << fs << QByteArrayList{"IMG2.JPG", "x.jpg"} << "img" << QStringList{"IMG2.JPG", "x.jpg"};
    }
}

// The dry run on each file system: the batch's own lookups decide what is taken, and a file system
// that does not tell case apart is read so; it writes nothing there either.
void TestFileSystems::dryRun()
{
    QFETCH(QString, fs);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, prefix);
    QFETCH(QStringList, renamed);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray folder = freshFolder(*mount);
    QVERIFY(!folder.isEmpty());
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, name);
    FileList list;
    ShowFolder(list, folder);
    const QByteArray stamps = FolderStamps(folder);

    const QList<RenameResult> predicted = DryRunListed(list, prefix, QString(), 1);

    QCOMPARE(FolderStamps(folder), stamps);
    QStringList willBe;
    for (const RenameResult& r : predicted) {
        if (r.renamed)
            willBe << QString::fromUtf8(r.oldName);
    }
    QCOMPARE(willBe, renamed);
    const ListedBatchOutcome batch = RunListedBatch(list, prefix, QString(), 1);
    QCOMPARE(PredictionMismatch(predicted, batch.results), QString());
}

void TestFileSystems::dryRunOfGeneratedFolders_data()
{
    QTest::addColumn<QString>("fs");
    for (const QString& fs : {kExt4, kNtfs, kExFat})
        QTest::newRow(qPrintable(fs)) << fs;
}

// Folders made to collide, as on the test's own disk, on the file systems of other systems' disks.
void TestFileSystems::dryRunOfGeneratedFolders()
{
    QFETCH(QString, fs);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    QRandomGenerator random(11);
    FileList list;
    for (int round = 0; round < 40; ++round) {
        const CollidingFolder generated = CollidingFolder::Generate(random);
        const QByteArray root = freshFolder(*mount);
        QVERIFY(!root.isEmpty());
        QList<RenameResult> outcome;
        const QString wrong = generated.predictThenRun(list, root, outcome);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("folder %1: %2").arg(round).arg(wrong)));
    }
}

KVILTON_APPLICATION_TEST_MAIN(TestFileSystems)

#include "test_filesystems.moc"
