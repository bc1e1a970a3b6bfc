#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "DryRun.h"
#include "DryRunCheck.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FileSystemRules.h"
#include "FolderSnapshot.h"
#include "GvfsSmbMount.h"
#include "ListedBatch.h"
#include "ListedFolder.h"
#include "ListedSteps.h"
#include "NewNamesModel.h"
#include "RenameNoReplace.h"
#include "ServerProcesses.h"
#include "SshfsMount.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "Unit3.h"
#include "Unit5.h"
#include "WidgetEvents.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>

using Way = RenameNoReplace::Way;
Q_DECLARE_METATYPE(RenameNoReplace::Way)

namespace {

const QString kSshfs = QStringLiteral("sshfs");
const QString kSmb = QStringLiteral("smb");
const QStringList kKinds{kSshfs, kSmb};

// How long a step of a case may take; never reached when all is well.
constexpr int kPatience = 30000;

QByteArrayList Sorted(QByteArrayList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray Numbered(const char* stem, int i)
{
    return stem + QByteArray::number(i).rightJustified(3, '0') + ".jpg";
}

qsizetype CountStartingWith(const QByteArrayList& names, const QByteArray& prefix)
{
    return std::count_if(names.cbegin(), names.cend(),
                         [&](const QByteArray& name) { return name.startsWith(prefix); });
}

} // namespace

// A network folder of either kind, mounted for the life of the object.
class NetworkFolder
{
public:
    NetworkFolder(const QString& kind, const QStringList& sshfsOptions = {}, const QStringList& refused = {})
    {
        if (kind == kSshfs)
            ssh_ = std::make_unique<SshfsMount>(sshfsOptions, SshfsMount::Needs{}, refused);
        else
            smb_ = std::make_unique<GvfsSmbMount>();
    }
    bool isMounted() const { return ssh_ ? ssh_->isMounted() : smb_->isMounted(); }
    QString skipReason() const { return ssh_ ? ssh_->skipReason() : smb_->skipReason(); }
    QByteArray path() const { return ssh_ ? ssh_->path() : smb_->path(); }
    QByteArray exported() const { return ssh_ ? ssh_->exported() : smb_->exported(); }
    bool stopAnswering() { return ssh_ ? ssh_->stopAnswering() : smb_->stopAnswering(); }
    void answerAgain() { ssh_ ? ssh_->answerAgain() : smb_->answerAgain(); }
    qint64 serverProcessId() const { return ssh_ ? ssh_->serverProcessId() : smb_->serverProcessId(); }

private:
    std::unique_ptr<SshfsMount> ssh_;
    std::unique_ptr<GvfsSmbMount> smb_;
};

// Batches, their preview and their undo on network folders, as on ext4: a folder of an OpenSSH
// server mounted with sshfs, and an SMB share of Samba mounted through gvfs as GNOME's file
// manager mounts it, each server started by the test on the loopback address (tests/support
// SshfsMount, GvfsSmbMount). A kind that cannot be set up here skips its cases and says why. The
// files are made through the mount and compared on the server's side, before and after: nothing
// lost, nothing duplicated, nothing left behind.
class TestNetwork : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;
    std::map<QString, std::unique_ptr<NetworkFolder>> mounts;
    int folders = 0;

    // The mount of a case's kind, made when a case first asks for it; null after QSKIP.
    NetworkFolder* mountOf(const QString& kind)
    {
        auto found = mounts.find(kind);
        if (found == mounts.end())
            found = mounts.emplace(kind, std::make_unique<NetworkFolder>(kind)).first;
        return found->second->isMounted() ? found->second.get() : nullptr;
    }
    // A fresh folder for a case, as "caseN" below the mount; empty when it could not be made.
    QByteArray freshFolder(const NetworkFolder& mount)
    {
        const QByteArray name = "case" + QByteArray::number(++folders);
        return MakeFolder(mount.path() + '/' + name) ? name : QByteArray();
    }
    // Shows the main window on `folder` and waits until its list holds `count` files.
    std::unique_ptr<TForm1> shownForm(const QByteArray& folder, qsizetype count)
    {
        auto form = fixture->shownForm(folder);
        if (!QTest::qWaitFor([&] { return ShownNames(form->FileListBox1).size() == count; }, kPatience))
            qWarning("the list shows %lld files, not %lld", qlonglong(ShownNames(form->FileListBox1).size()),
                     qlonglong(count));
        return form;
    }

    // A batch long enough for a server to stop answering midway: `count` pictures in a fresh
    // folder, the main window shown on it with `prefix` and three digits typed. Its folder on the
    // server, empty when the folder could not be made.
    QByteArray longBatch(NetworkFolder& mount, const char* name, const QString& prefix, int count,
                         std::unique_ptr<TForm1>& form)
    {
        const QByteArray root = freshFolder(mount);
        if (root.isEmpty())
            return {};
        const QByteArray folder = mount.path() + '/' + root;
        for (int i = 0; i < count; ++i)
            WriteFile(folder + '/' + Numbered(name, i), "picture " + QByteArray::number(i));
        form = shownForm(folder, count);
        form->LabeledEdit1->setText(prefix);
        form->SpinEdit1->setText(QStringLiteral("3"));
        return mount.exported() + '/' + root;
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
    void preview_data();
    void preview();
    void undo_data();
    void undo();
    void serverStopsMidBatch_data();
    void serverStopsMidBatch();
    void stopLetsGoOfAHungRename_data();
    void stopLetsGoOfAHungRename();
    void rules_data();
    void rules();
    void ways_data();
    void ways();
    void withoutPosixRename_data();
    void withoutPosixRename();
    void windowWithoutPosixRename_data();
    void windowWithoutPosixRename();
    void tree_data();
    void tree();
};

void TestNetwork::window_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArrayList>("files"); // in the list's folder, each holding its path
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArrayList>("tree"); // every file afterwards
    QTest::addColumn<QStringList>("told");

    const QByteArrayList abc{"a.txt", "b.txt", "c.txt"};
    const QString refused = QStringLiteral("файловая система не принимает такое имя");
    for (const QString& kind : kKinds) {
        const auto row = [&](const char* what, const QByteArrayList& files, const QString& prefix,
                             const QString& suffix = {}) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(kind), what) << kind << files << prefix << suffix;
        };
        row("a plain batch", abc, "n")
            << QByteArrayList{"list/n1.txt", "list/n2.txt", "list/n3.txt"} << QStringList{};
        row("a taken name", {"a.txt", "b.txt", "n2.txt"}, "n")
            << QByteArrayList{"list/b.txt", "list/n1.txt", "list/n3.txt"}
            << QStringList{"warning: " + FailureText(1, 3,
                                                     {"«b.txt» → «n2.txt»: имя было занято файлом «n2.txt», "
                                                      "который позже стал «n3.txt»"})};
        row("a Cyrillic batch", {"отчёт.txt", "Фото.jpg"}, "фото_")
            << QByteArrayList{"list/фото_1.txt", "list/фото_2.jpg"} << QStringList{};
        row("a change of case only", {"IMG1.JPG", "IMG2.JPG"}, "img")
            << QByteArrayList{"list/img1.JPG", "list/img2.JPG"} << QStringList{};
        row("into a folder below", {"a.txt", "b.txt"}, "sub/n")
            << QByteArrayList{"list/sub/n1.txt", "list/sub/n2.txt"} << QStringList{};
        if (kind == kSshfs) {
            // The server's disk keeps 255 bytes of a name; the rules know it before the server says
            // so in words of its own (sshfs passes on EBADMSG).
            const QString longSuffix = QString(251, u'x');
            row("a name the server refuses: too long", {"a.txt"}, "", longSuffix)
                << QByteArrayList{"list/a.txt"}
                << QStringList{
                       "warning: " +
                       FailureText(1, 1, {"«a.txt» → «1" + longSuffix + ".txt»: слишком длинное имя"})};
            // A Linux server takes what Windows refuses.
            row("Windows' refused characters taken", {"a.txt"}, "a:*?")
                << QByteArrayList{"list/a:*?1.txt"} << QStringList{};
        } else {
            row("a name the server refuses", {"a.txt"}, "a:")
                << QByteArrayList{"list/a.txt"}
                << QStringList{"warning: " + FailureText(1, 1, {"«a.txt» → «a:1.txt»: " + refused})};
            row("a name taken in another case", {"a.jpg", "IMG1.JPG"}, "img")
                << QByteArrayList{"list/a.jpg", "list/img2.JPG"}
                << QStringList{"warning: " + FailureText(1, 2, {"«a.jpg» → «img1.jpg»: имя уже занято"})};
        }
    }
}

// Through the main window, as a user renames in a server's folder.
void TestNetwork::window()
{
    QFETCH(QString, kind);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QByteArrayList, tree);
    QFETCH(QStringList, told);

    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    const QByteArray folder = mount->path() + '/' + root + "/list";
    QVERIFY(MakeFolder(folder));
    QVERIFY(MakeFolder(folder + "/sub"));
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, "list/" + name);
    auto form = shownForm(folder, files.size());
    form->LabeledEdit1->setText(prefix);
    form->LabeledEdit2->setText(suffix);
    const RenamePlan plan = PlanListed(*form->Files(), prefix, suffix, form->SpinEdit1->Value());
    const QByteArray onServer = mount->exported() + '/' + root;
    const FolderSnapshot before = FolderSnapshot::Take(onServer);

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    const FolderSnapshot after = FolderSnapshot::Take(onServer);
    const QString losses = before.lossesAfter(after, "list", WindowFixture::ResultsFromDisk(plan));
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(Sorted(after.files().keys()), Sorted(tree));
    QCOMPARE(ToldMessages(fixture->messages()), told);
    // The list shows what the server holds.
    QByteArrayList shown;
    for (const QString& name : ShownNames(form->FileListBox1))
        shown << "list/" + QFile::encodeName(name);
    QByteArrayList inList;
    for (const QByteArray& path : tree) {
        if (!path.startsWith("list/sub/"))
            inList << path;
    }
    QCOMPARE(Sorted(shown), Sorted(inList));
}

void TestNetwork::preview_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("summary"); // the preview's first line
    QTest::addColumn<QStringList>("reasons");
    for (const QString& kind : kKinds) {
        QTest::addRow("%s: a taken name", qPrintable(kind))
            << kind << QByteArrayList{"a.txt", "b.txt", "n2.txt"} << QStringLiteral("n")
            << QStringLiteral("Будет переименовано: 2 из 3.")
            << QStringList{QString(), QStringLiteral("имя занято файлом «n2.txt», который станет «n3.txt»"),
                           QString()};
        QTest::addRow("%s: a change of case only", qPrintable(kind))
            << kind << QByteArrayList{"IMG1.JPG", "IMG2.JPG"} << QStringLiteral("img")
            << QStringLiteral("Будет переименовано: 2 из 2.") << QStringList{QString(), QString()};
        if (kind == kSmb) {
            QTest::addRow("%s: a name the server refuses", qPrintable(kind))
                << kind << QByteArrayList{"a.txt", "b.txt"} << QStringLiteral("a|")
                << QStringLiteral("Будет переименовано: 0 из 2.")
                << QStringList{QStringLiteral("файловая система не принимает такое имя"),
                               QStringLiteral("файловая система не принимает такое имя")};
            QTest::addRow("%s: a name taken in another case", qPrintable(kind))
                << kind << QByteArrayList{"a.jpg", "IMG1.JPG"} << QStringLiteral("img")
                << QStringLiteral("Будет переименовано: 1 из 2.")
                << QStringList{QStringLiteral("имя уже занято"), QString()};
        } else {
            QTest::addRow("%s: a name taken in another case is free", qPrintable(kind))
                << kind << QByteArrayList{"a.jpg", "IMG1.JPG"} << QStringLiteral("img")
                << QStringLiteral("Будет переименовано: 2 из 2.") << QStringList{QString(), QString()};
        }
    }
}

// The preview tells what the batch then does, through the batch's own rules on the same folder,
// and writes nothing to the server.
void TestNetwork::preview()
{
    QFETCH(QString, kind);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, prefix);
    QFETCH(QString, summary);
    QFETCH(QStringList, reasons);
    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    const QByteArray folder = mount->path() + '/' + root;
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, name);
    auto form = shownForm(folder, files.size());
    form->LabeledEdit1->setText(prefix);
    const QByteArray onServer = mount->exported() + '/' + root;
    const QByteArray stamps = FolderStamps(onServer);

    TForm3 preview;
    preview.ShowNewNames(*form->Files(), form->LabeledEdit1->text(), form->LabeledEdit2->text(),
                         form->SpinEdit1->Value());
    // The first line names the folder, whose name is the run's own.
    const QString firstLine =
        summary.chopped(1) + QStringLiteral(" в папке «%1».").arg(QString::fromUtf8(root));
    QTRY_COMPARE_WITH_TIMEOUT(preview.Label1->text(), firstLine, kPatience);
    const QAbstractItemModel* rows = preview.ListView1->model();
    QStringList shownReasons;
    for (int i = 0; i < rows->rowCount(); ++i)
        shownReasons << rows->index(i, NewNamesModel::ReasonColumn).data().toString();
    QCOMPARE(shownReasons, reasons);
    QCOMPARE(FolderStamps(onServer), stamps);

    const QList<RenameResult> predicted =
        DryRunner().run(PlanListed(*form->Files(), prefix, QString(), form->SpinEdit1->Value()));
    const ListedBatchOutcome batch =
        RunListedBatch(*form->Files(), prefix, QString(), form->SpinEdit1->Value());
    QCOMPARE(PredictionMismatch(predicted, batch.results), QString());
}

void TestNetwork::undo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("prefix");
    for (const QString& kind : kKinds) {
        QTest::addRow("%s: a plain batch", qPrintable(kind))
            << kind << QByteArrayList{"a.txt", "b.txt", "c.doc"} << QStringLiteral("n");
        QTest::addRow("%s: names freed for later files", qPrintable(kind))
            << kind << QByteArrayList{"2.txt", "3.txt", "a.txt"} << QString();
        QTest::addRow("%s: a change of case only", qPrintable(kind))
            << kind << QByteArrayList{"IMG1.JPG", "IMG2.JPG"} << QStringLiteral("img");
        QTest::addRow("%s: Cyrillic names", qPrintable(kind))
            << kind << QByteArrayList{"отчёт.txt", "Фото.jpg"} << QStringLiteral("фото_");
    }
}

// ВЫПОЛНИТЬ, then «Отменить переименование»: every file has its old name and its own content
// again, spelled as before, and nothing else changed on the server.
void TestNetwork::undo()
{
    QFETCH(QString, kind);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, prefix);
    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    const QByteArray root = freshFolder(*mount);
    QVERIFY(!root.isEmpty());
    const QByteArray folder = mount->path() + '/' + root;
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, name);
    const QByteArray onServer = mount->exported() + '/' + root;
    const FolderSnapshot before = FolderSnapshot::Take(onServer);
    auto form = shownForm(folder, files.size());
    form->LabeledEdit1->setText(prefix);

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));
    QCOMPARE(ToldMessages(fixture->messages()), QStringList{});
    QVERIFY(FileNamesIn(onServer) != Sorted(files));
    QVERIFY(form->N2->isEnabled());
    form->N2->trigger();
    QVERIFY(BatchTold(form.get()));

    QCOMPARE(ToldMessages(fixture->messages()), QStringList{});
    const QString losses = before.lossesAfter(FolderSnapshot::Take(onServer), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(FileNamesIn(onServer), Sorted(files));
}

void TestNetwork::serverStopsMidBatch_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : kKinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// The server stops answering once the batch has renamed a file (its session's processes get
// SIGSTOP), and a rename waits for it: the window answers and shows the count, Остановить is
// taken, and once the server answers again the batch ends after the file in hand. Every file is
// there once with its own content, the message says the batch was stopped and blames nothing
// else, and undo takes back what was done.
void TestNetwork::serverStopsMidBatch()
{
    QFETCH(QString, kind);
    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    constexpr int kFiles = 300;
    std::unique_ptr<TForm1> form;
    const QByteArray onServer = longBatch(*mount, "p", QStringLiteral("trip_"), kFiles, form);
    QVERIFY(!onServer.isEmpty());
    const FolderSnapshot before = FolderSnapshot::Take(onServer);
    const RenamePlan plan = PlanListed(*form->Files(), QStringLiteral("trip_"), QString(), 3);
    TForm5* progress = form->Form5;

    bool stopped = false;
    bool answered = false;
    qsizetype renamedWhileStopped = -1;
    QTimer::singleShot(0, form.get(), [&] {
        const QDeadlineTimer deadline(kPatience);
        while (CountStartingWith(FileNamesIn(onServer), "trip_") < 1 && !deadline.hasExpired())
            QTest::qWait(1);
        stopped = mount->stopAnswering();
        const auto again = qScopeGuard([&] { mount->answerAgain(); });
        QVERIFY(stopped);
        // The window comes and answers while a rename waits for the server.
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), kPatience);
        const QString count = progress->Label1->text();
        bool timerFired = false;
        QTimer::singleShot(10, progress, [&] { timerFired = true; });
        QTRY_VERIFY(timerFired);
        QVERIFY(!progress->grab().isNull());
        renamedWhileStopped = CountStartingWith(FileNamesIn(onServer), "trip_");
        QTest::qWait(300);
        QCOMPARE(progress->Label1->text(), count);
        QCOMPARE(CountStartingWith(FileNamesIn(onServer), "trip_"), renamedWhileStopped);
        QTest::mouseClick(progress->SPCButton1, Qt::LeftButton);
        QTest::qWait(100);
        answered = true;
    });

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    QVERIFY(stopped);
    QVERIFY(answered);
    const FolderSnapshot after = FolderSnapshot::Take(onServer);
    const QString losses = before.lossesAfter(after, {}, WindowFixture::ResultsFromDisk(plan));
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    const qsizetype renamed = CountStartingWith(FileNamesIn(onServer), "trip_");
    // The one in hand when the server stopped, at most, came after the count.
    QVERIFY2(
        renamed >= 1 && renamed <= renamedWhileStopped + 1 && renamed < kFiles,
        qPrintable(QStringLiteral("%1 renamed, %2 while stopped").arg(renamed).arg(renamedWhileStopped)));
    const QStringList told = ToldMessages(fixture->messages());
    QCOMPARE(told.size(), 1);
    const QString rest = QString::number(kFiles - renamed - 1);
    QVERIFY2(
        told.first().endsWith(QStringLiteral("и ещё %1 после него: переименование остановлено").arg(rest)),
        qPrintable(told.first()));
    QCOMPARE(told.first().count(u'«'), 2); // one line, of the first file not renamed
    QVERIFY(told.first().startsWith("warning: " +
                                    FailureText(int(kFiles - renamed), kFiles, {}).section(u'\n', 0, 0)));

    fixture->record();
    form->N2->trigger();
    QVERIFY(BatchTold(form.get()));
    QCOMPARE(ToldMessages(fixture->messages()), QStringList{});
    const QString back = before.lossesAfter(FolderSnapshot::Take(onServer), {}, {});
    QVERIFY2(back.isEmpty(), qPrintable(back));
}

void TestNetwork::stopLetsGoOfAHungRename_data()
{
    serverStopsMidBatch_data();
}

// Остановить while the server does not answer at all ends the batch for the user after the stop's
// short grace: the file in hand is told as not answering, while its rename still waits.
void TestNetwork::stopLetsGoOfAHungRename()
{
    QFETCH(QString, kind);
    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    constexpr int kFiles = 300;
    std::unique_ptr<TForm1> form;
    const QByteArray onServer = longBatch(*mount, "h", QStringLiteral("hung_"), kFiles, form);
    QVERIFY(!onServer.isEmpty());
    const FolderSnapshot before = FolderSnapshot::Take(onServer);
    TForm5* progress = form->Form5;
    const auto again = qScopeGuard([&] { mount->answerAgain(); });

    bool stopped = false;
    QElapsedTimer sinceStop;
    QTimer::singleShot(0, form.get(), [&] {
        const QDeadlineTimer deadline(kPatience);
        while (CountStartingWith(FileNamesIn(onServer), "hung_") < 1 && !deadline.hasExpired())
            QTest::qWait(1);
        if (!mount->stopAnswering())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), kPatience);
        // A rename is in hand and waits for the server: the count stands still.
        const QString count = progress->Label1->text();
        QTest::qWait(300);
        QCOMPARE(progress->Label1->text(), count);
        sinceStop.start();
        QTest::mouseClick(progress->SPCButton1, Qt::LeftButton);
        stopped = true;
    });

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(stopped, kPatience);
    // Told while the server still says nothing, a little after the stop's grace.
    QVERIFY(BatchTold(form.get()));
    QVERIFY2(sinceStop.elapsed() < TForm5::kHungGrace.count() + 5000,
             qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY(!progress->isVisible());
    const QStringList told = ToldMessages(fixture->messages());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().count(QStringLiteral("диск не отвечает")), 1);
    QVERIFY2(told.first().contains(QStringLiteral("переименование остановлено")), qPrintable(told.first()));

    // The server answers again: the rename in hand ends, its thread long let go, and nothing is
    // lost. Told from the server's own folder: sshfs's cache of names may still hold the old ones,
    // and a link made just as the server stopped may keep its second name when its answer is lost.
    mount->answerAgain();
    const auto contentsOnServer = [&] {
        const QList<QByteArray> all = FolderSnapshot::Take(onServer).files().values();
        return QSet<QByteArray>(all.begin(), all.end());
    };
    const QList<QByteArray> was = before.files().values();
    const QSet<QByteArray> wasSet(was.begin(), was.end());
    QTRY_COMPARE_WITH_TIMEOUT(contentsOnServer(), wasSet, kPatience);
    QVERIFY(FileNamesIn(onServer).size() <= kFiles + 1);
    // Undo takes back what the batch told as renamed; the one in hand stays where its late rename
    // put it, so at most one file keeps its new name.
    QVERIFY(form->N2->isEnabled());
    form->N2->trigger();
    QVERIFY(BatchTold(form.get()));
    QVERIFY2(CountStartingWith(FileNamesIn(onServer), "hung_") <= 1,
             qPrintable(FileNamesIn(onServer).join(' ')));
    QCOMPARE(contentsOnServer(), wasSet);
}

void TestNetwork::rules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("links");
    QTest::newRow("sshfs") << kSshfs << QByteArray("sshfs") << true << false << true;
    QTest::newRow("smb") << kSmb << QByteArray("gvfs-smb") << false << true << false;
}

// What the rules say of each kind, from the mount itself, and what the server then does: the
// longest name they allow is made and one more is refused, case counts as they say, the rename
// flag and hard links work where they say so and are refused where not, and no character they let
// through is refused.
void TestNetwork::rules()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, type);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, flag);
    QFETCH(bool, links);
    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    const QByteArray root = mount->path() + '/' + freshFolder(*mount);
    const FileDescriptor folder = OpenFolder(root);
    QVERIFY(folder.isOpen());
    const FileSystemRules rules = FileSystemRules::Of(folder.get());
    QCOMPARE(rules.type(), type);
    QCOMPARE(rules.unit(), FileSystemRules::Unit::Bytes);
    QCOMPARE(rules.caseSensitive(), std::optional<bool>(caseSensitive));
    QCOMPARE(rules.takesNoReplaceFlag(), flag);
    QCOMPARE(rules.takesHardLinks(), links);

    const auto made = [&](const QByteArray& name) {
        const int fd =
            ::openat(folder.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        ::close(fd);
        ::unlinkat(folder.get(), name.constData(), 0);
        return 0;
    };
    // Cyrillic letters are two bytes: 127 of them and one more byte are the longest name.
    const QByteArray longest = QStringLiteral("ж").repeated(rules.limit() / 2).toUtf8() + 'a';
    QCOMPARE(longest.size(), qsizetype(rules.limit()));
    QCOMPARE(rules.refusal(longest), 0);
    QCOMPARE(made(longest), 0);
    QCOMPARE(rules.refusal(longest + 'a'), ENAMETOOLONG);
    QVERIFY(made(longest + 'a') != 0);

    WriteFile(root + "/Case.txt", "case");
    QCOMPARE(Exists(root + "/CASE.TXT"), !caseSensitive);
    WriteFile(root + "/a.txt", "a");
    WriteFile(root + "/b.txt", "b");
    const int flagged =
        ::renameat2(folder.get(), "a.txt", folder.get(), "c.txt", RENAME_NOREPLACE) == 0 ? 0 : errno;
    QCOMPARE(flagged == 0, flag);
    if (flag) {
        QCOMPARE(::renameat2(folder.get(), "c.txt", folder.get(), "b.txt", RENAME_NOREPLACE) == 0 ? 0 : errno,
                 EEXIST);
        QCOMPARE(ReadFile(root + "/b.txt").value_or(""), QByteArray("b"));
        QCOMPARE(ReadFile(root + "/c.txt").value_or(""), QByteArray("a"));
    } else {
        QCOMPARE(flagged, EINVAL);
        QVERIFY(::renameat(folder.get(), "a.txt", folder.get(), "c.txt") == 0);
    }
    const int linked = ::linkat(folder.get(), "c.txt", folder.get(), "d.txt", 0) == 0 ? 0 : errno;
    QCOMPARE(linked == 0, links);
    if (!links)
        QCOMPARE(linked, EPERM);
    for (const char c : QByteArray("\"*:<>?\\|\t")) {
        const QByteArray name = QByteArray("a") + c + "b.txt";
        if (rules.refusal(name) == 0)
            QVERIFY2(made(name) == 0, name.constData());
    }
}

void TestNetwork::ways_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("options"); // sshfs's
    QTest::addColumn<QStringList>("refused"); // the SFTP requests the server refuses
    QTest::addColumn<Way>("way");
    QTest::newRow("sshfs: link and unlink, through the server's hardlink extension")
        << kSshfs << QStringList{} << QStringList{} << Way::Link;
    QTest::newRow("sshfs: claim and rename, without hard links")
        << kSshfs << QStringList{"disable_hardlink"} << QStringList{} << Way::Claim;
    QTest::newRow("sshfs: claim and rename, on a server that refuses hard links")
        << kSshfs << QStringList{} << QStringList{"hardlink"} << Way::Claim;
    // Without posix-rename sshfs renames by SFTP's own rename, which replaces nothing: the claim
    // stays in the way unless sshfs moves it aside first, which is what workaround=rename does.
    QTest::newRow("sshfs: claim and rename without posix-rename, through workaround=rename")
        << kSshfs << QStringList{"workaround=rename"} << QStringList{"hardlink", "posix-rename"}
        << Way::Claim;
    QTest::newRow("sshfs: workaround=rename changes nothing on a server with posix-rename")
        << kSshfs << QStringList{"workaround=rename"} << QStringList{} << Way::Link;
    QTest::newRow("smb: the flag, which gvfs keeps") << kSmb << QStringList{} << QStringList{} << Way::Flag;
}

// The way each takes, as a batch learns it from its first file; and on each, the claim way, which
// every file system falls back to, refuses a taken name and replaces nothing.
void TestNetwork::ways()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, options);
    QFETCH(QStringList, refused);
    QFETCH(Way, way);
    // A mount of its own where sshfs is given options.
    std::unique_ptr<NetworkFolder> own;
    NetworkFolder* mount = nullptr;
    if (options.isEmpty() && refused.isEmpty()) {
        mount = mountOf(kind);
        if (!mount)
            QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    } else {
        own = std::make_unique<NetworkFolder>(kind, options, refused);
        if (!own->isMounted())
            QSKIP(qPrintable(own->skipReason()));
        mount = own.get();
    }
    const QByteArray name = freshFolder(*mount);
    QVERIFY(!name.isEmpty());
    const QByteArray root = mount->path() + '/' + name;
    const QByteArray onServer = mount->exported() + '/' + name;
    const QByteArrayList names{"a.txt", "b.txt", "c.txt"};
    for (const QByteArray& file : names)
        WriteFile(root + '/' + file, file);
    WriteFile(root + "/taken.txt", "taken");
    const FolderSnapshot before = FolderSnapshot::Take(onServer);
    const FileDescriptor folder = OpenFolder(root);
    QVERIFY(folder.isOpen());

    RenameNoReplace rename(folder.get());
    QList<RenameResult> results;
    for (const QByteArray& file : names) {
        RenameResult& result = results.emplace_back();
        result.oldName = file;
        result.newName = "new-" + file;
        const int error = rename(file, result.newName);
        result.renamed = error == 0;
        QVERIFY2(result.renamed, strerrorname_np(error));
        QCOMPARE(rename.firstWay(), way);
    }
    RenameNoReplace claim(folder.get(), Way::Claim);
    QCOMPARE(claim("new-a.txt", "taken.txt"), EEXIST);
    RenameResult& claimed = results.emplace_back();
    claimed.oldName = "new-b.txt";
    claimed.newName = "claimed.txt";
    claimed.renamed = claim(claimed.oldName, claimed.newName) == 0;
    QVERIFY(claimed.renamed);

    const QString losses = before.lossesAfter(FolderSnapshot::Take(onServer), {}, results);
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(ReadFile(onServer + "/taken.txt").value_or(""), QByteArray("taken"));
}

void TestNetwork::withoutPosixRename_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Way>("first");
    QTest::addColumn<QByteArray>("oldName"); // "x/" is a folder
    QTest::addColumn<QByteArray>("newName");
    QTest::newRow("sshfs: a file") << kSshfs << Way::Flag << QByteArray("a.txt") << QByteArray("c.txt");
    QTest::newRow("sshfs: a file, the claim way remembered")
        << kSshfs << Way::Claim << QByteArray("a.txt") << QByteArray("c.txt");
    QTest::newRow("sshfs: a folder") << kSshfs << Way::Flag << QByteArray("d/") << QByteArray("e");
}

// On a server with neither hard links nor posix-rename, mounted without workaround=rename, no way
// can rename without replacing: the files keep their names and contents, no claim is left, and
// the reason is the file system's, not the user's rights (the claim was made, so the user may
// write there).
void TestNetwork::withoutPosixRename()
{
    QFETCH(QString, kind);
    QFETCH(Way, first);
    QFETCH(QByteArray, oldName);
    QFETCH(QByteArray, newName);
    NetworkFolder mount(kind, {}, {"hardlink", "posix-rename"});
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    WriteFile(mount.path() + "/a.txt", "a");
    WriteFile(mount.path() + "/b.txt", "b");
    QVERIFY(MakeFolder(mount.path() + "/d"));
    WriteFile(mount.path() + "/d/inside.txt", "inside");
    const FolderSnapshot before = FolderSnapshot::Take(mount.exported());
    const FileDescriptor folder = OpenFolder(mount.path());
    QVERIFY(folder.isOpen());

    RenameNoReplace rename(folder.get(), first);
    const int error = rename(oldName.endsWith('/') ? oldName.chopped(1) : oldName, newName);

    QCOMPARE(QByteArray(strerrorname_np(error)), QByteArray(strerrorname_np(ENOTSUP)));
    QCOMPARE(rename.firstWay(), first);
    const QString losses = before.lossesAfter(FolderSnapshot::Take(mount.exported()), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(FileNamesIn(mount.exported()), (QByteArrayList{"a.txt", "b.txt", "d"}));
    QCOMPARE(FileNamesIn(mount.exported() + "/d"), QByteArrayList{"inside.txt"});
}

void TestNetwork::windowWithoutPosixRename_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sshfs") << kSshfs;
}

// The same server through the main window: the message tells each file's true reason, nothing is
// lost or left behind, and there is nothing to undo. The preview cannot know the server's
// extensions beforehand (only sshfs learns them, when it connects): it tells what a server with
// posix-rename would do.
void TestNetwork::windowWithoutPosixRename()
{
    QFETCH(QString, kind);
    NetworkFolder mount(kind, {}, {"hardlink", "posix-rename"});
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArrayList files{"a.txt", "b.txt"};
    for (const QByteArray& name : files)
        WriteFile(mount.path() + '/' + name, name);
    const FolderSnapshot before = FolderSnapshot::Take(mount.exported());
    auto form = shownForm(mount.path(), files.size());
    form->LabeledEdit1->setText(QStringLiteral("n"));

    const QList<RenameResult> predicted =
        DryRunner().run(PlanListed(*form->Files(), QStringLiteral("n"), QString(), form->SpinEdit1->Value()));
    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    const QString unsupported = QStringLiteral("файловая система не поддерживает такое переименование");
    QCOMPARE(ToldMessages(fixture->messages()),
             QStringList{"warning: " + FailureText(2, 2,
                                                   {"«a.txt» → «n1.txt»: " + unsupported,
                                                    "«b.txt» → «n2.txt»: " + unsupported})});
    const QString losses = before.lossesAfter(FolderSnapshot::Take(mount.exported()), {}, {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(FileNamesIn(mount.exported()), files);
    QVERIFY(!form->N2->isEnabled());

    QCOMPARE(predicted.size(), files.size());
    QEXPECT_FAIL("",
                 "the preview takes sshfs for a server with posix-rename, which it cannot tell beforehand",
                 Continue);
    QVERIFY(
        std::none_of(predicted.cbegin(), predicted.cend(), [](const RenameResult& r) { return r.renamed; }));
}

void TestNetwork::tree_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown"); // the place's name under «Компьютер»
    QTest::newRow("sshfs") << kSshfs << QStringLiteral("export на 127.0.0.1");
    QTest::newRow("smb") << kSmb << QStringLiteral("share на 127.0.0.1");
}

// The mounted folder shows under «Компьютер» by its share's name and its server's, and leads to
// its files. When the server stops answering, its node reads as a hung folder's does: the row
// «Чтение папки…», the window answers meanwhile, and the children come once the server answers.
void TestNetwork::tree()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    NetworkFolder* mount = mountOf(kind);
    if (!mount)
        QSKIP(qPrintable(mounts.at(kind)->skipReason()));
    // Folders made through the mount, so that no cache of it holds an older listing.
    const QByteArray name = freshFolder(*mount);
    QVERIFY(!name.isEmpty());
    QVERIFY(MakeFolder(mount->path() + '/' + name + "/sub"));
    const QString photo = QStringLiteral("photo-%1.jpg").arg(QString::fromUtf8(name));
    WriteFile(mount->path() + '/' + QFile::encodeName(photo), "photo");
    auto form = fixture->shownForm();
    QTreeWidgetItem* computer =
        ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Компьютер"));
    QVERIFY(computer);
    computer->setExpanded(true);
    QTreeWidgetItem* place = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (int i = 0; i < computer->childCount() && !place; ++i) {
                if (TShellTreeView::PathBytes(computer->child(i)) == mount->path())
                    place = computer->child(i);
            }
            return place != nullptr;
        }(),
        kPatience);
    QCOMPARE(place->text(0), shown);

    form->ShellTreeView1->setCurrentItem(place);
    QTRY_VERIFY_WITH_TIMEOUT(ShownNames(form->FileListBox1).contains(photo), kPatience);
    QCOMPARE(form->Files()->folderBytes(), mount->path());
    // Back home, so that nothing of the window is in the server's folder while it hangs.
    form->ShellTreeView1->setCurrentItem(
        ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Домашняя папка")));
    QTRY_COMPARE_WITH_TIMEOUT(form->Files()->folderBytes(), fixture->home(), kPatience);
    place->setExpanded(true);
    QTreeWidgetItem* caseNode = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((caseNode = ChildNamed(place, QString::fromUtf8(name))) != nullptr, kPatience);

    QVERIFY(mount->stopAnswering());
    const auto again = qScopeGuard([&] { mount->answerAgain(); });
    caseNode->setExpanded(true);
    QTRY_COMPARE_WITH_TIMEOUT(caseNode->childCount() == 1 ? caseNode->child(0)->text(0) : QString(),
                              TShellTreeView::ReadingText(), kPatience);
    bool timerFired = false;
    QTimer::singleShot(10, form.get(), [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    form->LabeledEdit1->setFocus();
    QTest::keyClicks(form->LabeledEdit1, QStringLiteral("x"));
    QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("x"));
    QTest::qWait(200);
    QCOMPARE(caseNode->child(0)->text(0), TShellTreeView::ReadingText());

    // The list goes there and waits for the server beside the window, which answers meanwhile.
    // Should the window's own thread wait for the server, a watchdog lets the server go on after a
    // while, so that the case fails instead of hanging.
    std::atomic<bool> selected{false};
    const pid_t server = pid_t(mount->serverProcessId());
    std::thread watchdog([&selected, server] {
        for (int i = 0; i < 100 && !selected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!selected)
            ServerProcesses::Signal(ServerProcesses::DescendantsOf(server), SIGCONT);
    });
    QElapsedTimer held;
    held.start();
    form->ShellTreeView1->setCurrentItem(caseNode);
    const qint64 heldMs = held.elapsed();
    selected = true;
    watchdog.join();
    QVERIFY2(heldMs < 2000,
             qPrintable(QStringLiteral("selecting the folder held the window %1 ms").arg(heldMs)));
    QVERIFY(form->Files()->isReading());
    bool fired = false;
    QTimer::singleShot(10, form.get(), [&] { fired = true; });
    QTRY_VERIFY(fired);

    mount->answerAgain();
    QTRY_COMPARE_WITH_TIMEOUT(caseNode->childCount() == 1 ? caseNode->child(0)->text(0) : QString(),
                              QStringLiteral("sub"), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Files()->isReading(), kPatience);
    QCOMPARE(form->Files()->folderBytes(), TShellTreeView::PathBytes(caseNode));
    // Home again, so that the mount can go.
    form->ShellTreeView1->setCurrentItem(
        ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Домашняя папка")));
    QTRY_COMPARE_WITH_TIMEOUT(form->Files()->folderBytes(), fixture->home(), kPatience);
}

KVILTON_APPLICATION_TEST_MAIN(TestNetwork)

#include "test_network.moc"
