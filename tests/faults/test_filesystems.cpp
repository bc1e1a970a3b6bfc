#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "DryRun.h"
#include "DryRunCheck.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FileSystemRules.h"
#include "FolderSnapshot.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"
#include "LoopMount.h"
#include "Meddle.h"
#include "NewNamesModel.h"
#include "RenameNoReplace.h"
#include "TApplication.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSpinEdit.h"
#include "Unit3.h"
#include "WidgetEvents.h"
#include "WindowFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <unistd.h>

using Way = RenameNoReplace::Way;
Q_DECLARE_METATYPE(RenameNoReplace::Way)
Q_DECLARE_METATYPE(FileSystemRules::Unit)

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
    void rules_data();
    void rules();
    void markAtTheStartOfAName_data();
    void markAtTheStartOfAName();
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
    QVERIFY(BatchTold(form.get()));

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
    QVERIFY(BatchTold(form.get()));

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

    const QList<RenameResult> predicted = DryRunner().run(PlanListed(list, prefix, QString(), 1));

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
    for (const QString& fs : {kExt4, kNtfs, kExFat, kFat})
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
        // fusefat has no character set for names beyond ASCII: its folders are made of ASCII names.
        const CollidingFolder generated = CollidingFolder::Generate(random, fs != kFat);
        const QByteArray root = freshFolder(*mount);
        QVERIFY(!root.isEmpty());
        QList<RenameResult> outcome;
        const QString wrong = generated.predictThenRun(list, root, outcome);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("folder %1: %2").arg(round).arg(wrong)));
    }
}

void TestFileSystems::rules_data()
{
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<FileSystemRules::Unit>("unit");
    QTest::addColumn<bool>("caseSensitive");
    using Unit = FileSystemRules::Unit;
    QTest::newRow("ext4") << kExt4 << QByteArray("ext4") << Unit::Bytes << true;
    QTest::newRow("NTFS") << kNtfs << QByteArray("ntfs-3g") << Unit::Utf16 << true;
    QTest::newRow("exFAT") << kExFat << QByteArray("exfat-fuse") << Unit::Utf16 << false;
    QTest::newRow("FAT") << kFat << QByteArray("fusefat") << Unit::Utf16 << false;
}

// What the rules say of each mounted file system, and what the file system then does: the
// longest name they allow is made and one more is refused, a name they take is made, case counts
// as they say, and no character they let through is refused.
void TestFileSystems::rules()
{
    QFETCH(QString, fs);
    QFETCH(QByteArray, type);
    QFETCH(FileSystemRules::Unit, unit);
    QFETCH(bool, caseSensitive);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    const FileDescriptor folder = OpenFolder(root);
    QVERIFY(folder.isOpen());
    const FileSystemRules rules = FileSystemRules::Of(folder.get());
    QCOMPARE(rules.type(), type);
    QCOMPARE(rules.unit(), unit);
    QCOMPARE(rules.caseSensitive(), std::optional<bool>(caseSensitive));
    // fusefat hangs in a rename that only changes case; exFAT and FAT number their files anew once
    // the kernel forgets them, and fusefat then shows another time of modification.
    QCOMPARE(rules.renamesCaseInTwoSteps(), fs == kFat);
    QCOMPARE(rules.inodeNumbersLast(), fs == kExt4 || fs == kNtfs);
    QCOMPARE(rules.modificationTimesLast(), fs != kFat);

    const auto made = [&](const QByteArray& name) {
        const int fd =
            ::openat(folder.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        ::close(fd);
        ::unlinkat(folder.get(), name.constData(), 0);
        return 0;
    };
    // In the rules' unit: Cyrillic letters are two bytes and one UTF-16 unit; fusefat takes none.
    const QString letter = fs == kFat ? QStringLiteral("a") : QStringLiteral("ж");
    const int perLetter = unit == FileSystemRules::Unit::Bytes ? int(letter.toUtf8().size()) : 1;
    const int letters = rules.limit() / perLetter;
    const QByteArray longest =
        letter.repeated(letters).toUtf8() + QByteArray(rules.limit() - letters * perLetter, 'a');
    QCOMPARE(rules.refusal(longest), 0);
    QCOMPARE(made(longest), 0);
    const QByteArray tooLong = longest + 'a';
    QCOMPARE(rules.refusal(tooLong), ENAMETOOLONG);
    QVERIFY(made(tooLong) != 0);

    QCOMPARE(made("Case.txt"), 0);
    WriteFile(root + "/Case.txt", "case");
    QCOMPARE(Exists(root + "/CASE.TXT"), !caseSensitive);

    for (const char c : QByteArray("\"*:<>?\\|\t")) {
        const QByteArray name = QByteArray("a") + c + "b.txt";
        if (rules.refusal(name) == 0)
            QVERIFY2(made(name) == 0, name.constData());
    }
}

void TestFileSystems::markAtTheStartOfAName_data()
{
    QTest::addColumn<QString>("fs");
    // fusefat holds no names beyond ASCII.
    for (const QString& fs : {kExt4, kNtfs, kExFat})
        QTest::newRow(qPrintable(fs)) << fs;
}

// A byte order mark that starts a name is a character of it, for the list, the preview and the
// batch alike: "\uFEFF1.txt" does not hold "1.txt", not even where case does not count.
void TestFileSystems::markAtTheStartOfAName()
{
    QFETCH(QString, fs);
    LoopMount* mount = mountOf(fs);
    if (!mount)
        QSKIP(qPrintable(mounts.at(fs)->skipReason()));
    const QByteArray folder = freshFolder(*mount);
    QVERIFY(!folder.isEmpty());
    const QByteArray marked = "\xef\xbb\xbf"
                              "1.txt";
    WriteFile(folder + '/' + marked, "marked");
    WriteFile(folder + "/a.txt", "a");
    auto form = fixture->shownForm(folder);
    QCOMPARE(ShownNames(form->FileListBox1),
             (QStringList{QStringLiteral("\uFEFF1.txt"), QStringLiteral("a.txt")}));
    form->MaskEdit1->setText(QStringLiteral("a.txt"));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{QStringLiteral("a.txt")});

    TForm3 preview;
    preview.ShowNewNames(*form->Files(), form->LabeledEdit1->text(), form->LabeledEdit2->text(),
                         form->SpinEdit1->Value());
    const QAbstractItemModel* rows = preview.ListView1->model();
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->index(0, NewNamesModel::OldNameColumn).data().toString(), QStringLiteral("a.txt"));
    QCOMPARE(rows->index(0, NewNamesModel::NewNameColumn).data().toString(), QStringLiteral("1.txt"));
    QCOMPARE(rows->index(0, NewNamesModel::ReasonColumn).data().toString(), QString());
    QCOMPARE(preview.Label1->text(), QStringLiteral("Будет переименовано: 1 из 1 в папке «%1».")
                                         .arg(QFileInfo(QFile::decodeName(folder)).fileName()));
    const QList<RenameResult> predicted =
        DryRunner().run(PlanListed(*form->Files(), QString(), QString(), form->SpinEdit1->Value()));

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    QCOMPARE(FileNamesIn(folder), (QByteArrayList{"1.txt", marked}));
    QCOMPARE(ReadFile(folder + "/1.txt"), QByteArray("a"));
    QCOMPARE(ReadFile(folder + '/' + marked), QByteArray("marked"));
    QCOMPARE(ToldMessages(fixture->messages()), QStringList{});
    // The engine's prediction, as the preview makes it, is what the batch did.
    QCOMPARE(predicted.size(), 1);
    QVERIFY(predicted.first().renamed);
    QCOMPARE(predicted.first().newName, QByteArray("1.txt"));
}

KVILTON_APPLICATION_TEST_MAIN(TestFileSystems)

#include "test_filesystems.moc"
