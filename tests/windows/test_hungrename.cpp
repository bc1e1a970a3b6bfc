// The main window with a batch on a mount whose rename of one file never comes back: the test file
// system holds that rename until released, as fusefat waiting on its own lock, a FUSE server that
// hangs or sshfs whose server was stopped do. The kernel keeps the batch's thread in the call; the
// stop, the window's close and the program's exit must not wait for it.

#include "DiskFiles.h"
#include "FileList.h"
#include "Recorders.h"
#include "TApplication.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TestFuseMount.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit5.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// How long a test waits for a step it expects; never reached when all is well. Well above
// TForm5::kHungGrace.
constexpr int kPatience = 15000;

// The arguments that make the test program the program under test instead: a main window that
// runs a batch (or a batch and then its undo) in the folder given, and closes itself once the
// rename of the third file is in hand.
constexpr char kBatchChild[] = "--exit-with-a-hung-batch";
constexpr char kUndoChild[] = "--exit-with-a-hung-undo";

const QByteArrayList kNames{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};

// Each file's name with what it holds, so that nothing lost or doubled goes unseen.
QByteArrayList Contents(const QByteArray& folder)
{
    QByteArrayList files;
    for (const QByteArray& name : FileNamesIn(folder))
        files.append(name + '=' + ReadFile(folder + '/' + name).value_or("?"));
    return files;
}

// The window's count once the first two files are done: the third is in hand.
bool TwoDone(const TForm1& form, const QString& counted = QStringLiteral("Переименовано"))
{
    return form.Form5->isVisible() &&
           form.Form5->Label1->text() == QStringLiteral("%1: 2 из %2").arg(counted).arg(kNames.size());
}

// The program under test in a child: the window on `folder`, a batch with the prefix "n", for the
// undo child the batch taken back, and the window closed once the third file is in hand. It says
// the message it showed, then "ended" once the window and the application are gone, as the
// program's main() returns.
int RunChild(int argc, char** argv, bool undo)
{
    int code = 0;
    {
        TApplication app(argc, argv);
        Recorders recorders;
        TForm1 form;
        Form1 = &form;
        form.show();
        form.Files()->takePath(QString::fromLocal8Bit(argv[2]));
        form.LabeledEdit1->setText(QStringLiteral("n"));
        QTimer closing;
        closing.setInterval(20);
        QObject::connect(&closing, &QTimer::timeout, &form, [&] {
            if (!TwoDone(form, undo ? QStringLiteral("Возвращено") : QStringLiteral("Переименовано")))
                return;
            closing.stop();
            form.close();
        });
        // The undo once the batch has been told and can be taken back.
        QTimer undoing;
        undoing.setInterval(20);
        QObject::connect(&undoing, &QTimer::timeout, &form, [&] {
            if (form.Form5->Running() || !form.N2->isEnabled())
                return;
            undoing.stop();
            closing.start();
            form.N2Click();
        });
        QTimer::singleShot(100, &form, [&] {
            (undo ? undoing : closing).start();
            form.LbSpeedButton1Click();
        });
        code = app.exec();
        for (const MessageRecord& shown : recorders.messages->shown)
            std::printf("%s\n", shown.text.toUtf8().constData());
        Form1 = nullptr;
    }
    std::printf("ended\n");
    std::fflush(stdout);
    return code;
}

// Backing files a.txt to e.txt, each holding its own name.
QByteArray MakeFiles(const TestFuseMount& mount)
{
    const QByteArray backing = QFile::encodeName(mount.backing());
    for (const QByteArray& name : kNames)
        WriteFile(backing + '/' + name, name);
    return backing;
}

} // namespace

class TestHungRename : public QObject
{
    Q_OBJECT

    TestHome home;
    std::unique_ptr<Recorders> recorders;

    std::unique_ptr<TForm1> shownForm(const TestFuseMount& mount)
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        form->Files()->takePath(mount.path());
        form->LabeledEdit1->setText(QStringLiteral("n"));
        return form;
    }

    // The child program of `mode` with the rename of `held` held from the start; its main() returns
    // while that rename waits, and the process ends once it is let go. Returns what it said.
    QByteArray childEndsWhileHeld(const char* mode, const QString& held);

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }
    void init() { recorders = std::make_unique<Recorders>(); }
    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

    void stopLetsGoOfAHungBatch();
    void everyStopLetsGo_data();
    void everyStopLetsGo();
    void closingLetsGoOfAHungBatch();
    void stopLetsGoOfAHungUndo();
    void programEndsWithABatchHanging();
    void programEndsWithAnUndoHanging();
};

// Остановить while the third file's rename does not come back: after the grace the batch is told
// with the rename still out, the third file as «диск не отвечает», the two after it as stopped,
// and the two done are taken back by undo. The held rename ends once released, its result dropped.
void TestHungRename::stopLetsGoOfAHungBatch()
{
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray backing = MakeFiles(mount);
    const auto release = qScopeGuard([&] { mount.releaseRenames(); });
    auto form = shownForm(mount);
    QCOMPARE(form->Files()->count(), kNames.size());
    mount.holdRenamesOf(QStringLiteral("c.txt"));
    bool stopped = false;
    int finishedAtTheStop = -1;
    QTimer::singleShot(0, form.get(), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(TwoDone(*form), kPatience);
        QTRY_COMPARE(mount.renamesStarted(), 3);
        finishedAtTheStop = mount.renamesFinished();
        QTest::mouseClick(form->Form5->SPCButton1, Qt::LeftButton);
        stopped = true;
    });

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(stopped && !form->Form5->Running(), kPatience);
    QCOMPARE(finishedAtTheStop, 2);
    // Told while the call is still out.
    QCOMPARE(mount.renamesFinished(), 2);
    QVERIFY(!form->Form5->isVisible());
    QTRY_COMPARE(recorders->messages->shown.size(), 1);
    QCOMPARE(recorders->messages->shown.first().text,
             QStringLiteral("Не переименовано файлов: 3 из 5.\n\n"
                            "«c.txt» → «n3.txt»: диск не отвечает\n"
                            "«d.txt» → «n4.txt» и ещё 1 после него: переименование остановлено"));
    QVERIFY(form->N2->isEnabled());

    // The rename comes back at last; the thread stops after it, and nothing more is told.
    mount.releaseRenames();
    QTRY_COMPARE_WITH_TIMEOUT(mount.renamesFinished(), 3, kPatience);
    QTest::qWait(50);
    QCOMPARE(recorders->messages->shown.size(), 1);
    QCOMPARE(Contents(backing),
             (QByteArrayList{"d.txt=d.txt", "e.txt=e.txt", "n1.txt=a.txt", "n2.txt=b.txt", "n3.txt=c.txt"}));

    // Undo takes back the two the batch told as renamed; the one the disk did not answer for was
    // not kept, and stays where the late rename put it.
    form->N2->trigger();

    QTRY_VERIFY(!form->Form5->Running());
    QCOMPARE(recorders->messages->shown.size(), 1);
    QCOMPARE(Contents(backing),
             (QByteArrayList{"a.txt=a.txt", "b.txt=b.txt", "d.txt=d.txt", "e.txt=e.txt", "n3.txt=c.txt"}));
    QVERIFY(!form->N2->isEnabled());
}

void TestHungRename::everyStopLetsGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in the main window") << "escape";
    QTest::newRow("the progress window closed") << "close";
}

// Esc and closing "Переименование" stop as Остановить does, and let the hung rename go alike.
void TestHungRename::everyStopLetsGo()
{
    QFETCH(QString, how);
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray backing = MakeFiles(mount);
    const auto release = qScopeGuard([&] { mount.releaseRenames(); });
    auto form = shownForm(mount);
    form->LabeledEdit1->setFocus();
    mount.holdRenamesOf(QStringLiteral("c.txt"));
    bool stopped = false;
    QTimer::singleShot(0, form.get(), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(TwoDone(*form), kPatience);
        if (how == QStringLiteral("escape"))
            QTest::keyClick(form->LabeledEdit1, Qt::Key_Escape);
        else
            QVERIFY(!form->Form5->close());
        stopped = true;
    });

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(stopped && !form->Form5->Running(), kPatience);
    QCOMPARE(mount.renamesFinished(), 2);
    QTRY_COMPARE(recorders->messages->shown.size(), 1);
    QVERIFY(recorders->messages->shown.first().text.contains(
        QStringLiteral("«c.txt» → «n3.txt»: диск не отвечает")));
    QVERIFY(form->isVisible());
    mount.releaseRenames();
    QTRY_COMPARE_WITH_TIMEOUT(mount.renamesFinished(), 3, kPatience);
    QCOMPARE(FileNamesIn(backing), (QByteArrayList{"d.txt", "e.txt", "n1.txt", "n2.txt", "n3.txt"}));
}

// Closing the main window while the third file's rename does not come back: the window closes
// after the grace, the batch told first, with the call still out; the call comes back only once
// the windows are gone.
void TestHungRename::closingLetsGoOfAHungBatch()
{
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray backing = MakeFiles(mount);
    const auto release = qScopeGuard([&] { mount.releaseRenames(); });
    auto form = shownForm(mount);
    mount.holdRenamesOf(QStringLiteral("c.txt"));
    bool closedAtOnce = true;
    QTimer::singleShot(0, form.get(), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(TwoDone(*form), kPatience);
        closedAtOnce = form->close();
    });

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), kPatience);
    QVERIFY(!closedAtOnce);
    QCOMPARE(mount.renamesStarted(), 3);
    QCOMPARE(mount.renamesFinished(), 2);
    QCOMPARE(recorders->messages->shown.size(), 1);
    QVERIFY(recorders->messages->shown.first().text.contains(
        QStringLiteral("«c.txt» → «n3.txt»: диск не отвечает")));

    // The windows go before the call comes back: the thread let go owns what it touches after it
    // (a sanitizer build sees anything freed), and ends on its own.
    form.reset();
    mount.releaseRenames();
    QTRY_COMPARE_WITH_TIMEOUT(mount.renamesFinished(), 3, kPatience);
    QTest::qWait(200);
    QCOMPARE(recorders->messages->shown.size(), 1);
    QCOMPARE(FileNamesIn(backing), (QByteArrayList{"d.txt", "e.txt", "n1.txt", "n2.txt", "n3.txt"}));
}

// Undo of a whole batch, last renamed first, held at its third file (n3.txt): told after the grace
// with that file as «диск не отвечает» and the two before it as stopped. Those three stay kept:
// a later undo takes the two back and finds the third gone home when its rename came back.
void TestHungRename::stopLetsGoOfAHungUndo()
{
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    const QByteArray backing = MakeFiles(mount);
    const QByteArrayList before = Contents(backing);
    const auto release = qScopeGuard([&] { mount.releaseRenames(); });
    auto form = shownForm(mount);
    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Form5->Running(), kPatience);
    QCOMPARE(FileNamesIn(backing), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt", "n4.txt", "n5.txt"}));
    QVERIFY(recorders->messages->shown.isEmpty());
    const int batchRenames = mount.renamesFinished();

    mount.holdRenamesOf(QStringLiteral("n3.txt"));
    bool stopped = false;
    QTimer::singleShot(0, form.get(), [&] {
        QTRY_VERIFY_WITH_TIMEOUT(TwoDone(*form, QStringLiteral("Возвращено")), kPatience);
        QTRY_COMPARE(mount.renamesStarted(), batchRenames + 3);
        QTest::mouseClick(form->Form5->SPCButton1, Qt::LeftButton);
        stopped = true;
    });

    form->N2->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(stopped && !form->Form5->Running(), kPatience);
    QCOMPARE(mount.renamesFinished(), batchRenames + 2);
    QTRY_COMPARE(recorders->messages->shown.size(), 1);
    QCOMPARE(recorders->messages->shown.first().text,
             QStringLiteral("Не возвращено файлов: 3 из 5.\n\n"
                            "«n3.txt» → «c.txt»: диск не отвечает\n"
                            "«n2.txt» → «b.txt» и ещё 1 после него: переименование остановлено"));
    QVERIFY(form->N2->isEnabled());

    mount.releaseRenames();
    QTRY_COMPARE_WITH_TIMEOUT(mount.renamesFinished(), batchRenames + 3, kPatience);
    form->N2->trigger();

    QTRY_VERIFY(!form->Form5->Running());
    QTRY_COMPARE(recorders->messages->shown.size(), 2);
    QCOMPARE(recorders->messages->shown.last().text,
             QStringLiteral("Не возвращено файлов: 1 из 3.\n\n«n3.txt» → «c.txt»: файл не найден"));
    QCOMPARE(Contents(backing), before);
    QVERIFY(!form->N2->isEnabled());
}

QByteArray TestHungRename::childEndsWhileHeld(const char* mode, const QString& held)
{
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty()) {
        QTest::qSkip(qPrintable(mount.skipReason()), __FILE__, __LINE__);
        return {};
    }
    MakeFiles(mount);
    mount.holdRenamesOf(held);

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), mount.path()});
    if (!program.waitForStarted()) {
        QTest::qFail("the child did not start", __FILE__, __LINE__);
        return {};
    }
    const auto stop = qScopeGuard([&] {
        mount.releaseRenames();
        if (!program.waitForFinished(kPatience)) {
            program.kill();
            program.waitForFinished();
        }
    });
    QByteArray said;
    while (!said.contains("ended\n") && program.waitForReadyRead(kPatience))
        said += program.readAllStandardOutput();
    [&] {
        QVERIFY2(said.contains("ended\n"), "the program's main() did not return while a rename hung");
        // The call is still out, and the kernel keeps the process until it comes back.
        QCOMPARE(mount.renamesFinished(), mount.renamesStarted() - 1);
        QCOMPARE(program.state(), QProcess::Running);

        mount.releaseRenames();
        QVERIFY(program.waitForFinished(kPatience));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }();
    said += program.readAllStandardOutput();
    return said;
}

// The program is closed while its batch's thread waits in a rename that does not come back: the
// window closes after the grace, the program's main() returns, and nothing at its exit waits for
// that thread (no static destructor, no thread pool, no object's destructor). The kernel lets the
// process go only once the file system answers the call (a FUSE call the file system has taken
// cannot be broken off), so the test lets the rename go after that and sees it end.
void TestHungRename::programEndsWithABatchHanging()
{
    const QByteArray said = childEndsWhileHeld(kBatchChild, QStringLiteral("c.txt"));
    if (QTest::currentTestFailed() || said.isEmpty())
        return;
    QVERIFY2(said.contains(QStringLiteral("«c.txt» → «n3.txt»: диск не отвечает").toUtf8()),
             said.constData());
}

// The same with the undo's thread waiting in its rename.
void TestHungRename::programEndsWithAnUndoHanging()
{
    const QByteArray said = childEndsWhileHeld(kUndoChild, QStringLiteral("n3.txt"));
    if (QTest::currentTestFailed() || said.isEmpty())
        return;
    QVERIFY2(said.contains(QStringLiteral("«n3.txt» → «c.txt»: диск не отвечает").toUtf8()),
             said.constData());
}

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], kBatchChild) == 0)
        return RunChild(argc, argv, false);
    if (argc > 2 && std::strcmp(argv[1], kUndoChild) == 0)
        return RunChild(argc, argv, true);
    TApplication app(argc, argv);
    TestHungRename test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hungrename.moc"
