// The main window with a folder on a mount that hangs: the test file system holds the opening
// and the reading of a folder until released, as a network folder whose server is gone does.

#include "FileList.h"
#include "TApplication.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TShellTreeView.h"
#include "TestFuseMount.h"
#include "TestHome.h"
#include "Unit1.h"
#include "WidgetEvents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The argument that makes the test program the program under test instead: a main window on a
// Desktop that hangs, closed with ВЫХОД once it runs.
constexpr char kExitingChild[] = "--exit-with-a-hung-reading";

QStringList listed(const FileList& list)
{
    QStringList names;
    for (const FileName& name : list.names())
        names << name.text();
    return names;
}

QStringList childNames(const QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

bool MakeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Says "ended" once the window and the application are gone, as the program's main() returns.
int RunExitingChild(int argc, char** argv)
{
    int code = 0;
    {
        TApplication app(argc, argv);
        TForm1 form;
        Form1 = &form;
        form.show();
        QTimer::singleShot(300, &form, [&form] { form.LbSpeedButton4Click(); });
        code = app.exec();
        Form1 = nullptr;
    }
    std::printf("ended\n");
    std::fflush(stdout);
    return code;
}

} // namespace

class TestHungFolder : public QObject
{
    Q_OBJECT
private slots:
    void windowAnswersWhileAReadingHangs();
    void programEndsWithAReadingHanging();
};

// The Desktop holds links to two folders of the mount: "hung", whose readings wait, and "other".
void TestHungFolder::windowAnswersWhileAReadingHangs()
{
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    TestHome home;
    QVERIFY(home.isValid());
    QDir backing(mount.backing());
    QVERIFY(backing.mkpath("hung/sub"));
    QVERIFY(backing.mkpath("other"));
    QVERIFY(MakeFile(mount.backing() + "/hung/h1.txt"));
    QVERIFY(MakeFile(mount.backing() + "/other/o1.txt"));
    QVERIFY(QFile::link(mount.path() + "/hung", home.desktop() + "/hung"));
    QVERIFY(QFile::link(mount.path() + "/other", home.desktop() + "/other"));

    TForm1 form;
    form.Files()->setCollationLocale(QLocale(QLocale::English));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidgetItem* desktop = form.ShellTreeView1->topLevelItem(0);
    QTreeWidgetItem* hung = ChildNamed(desktop, "hung");
    QTreeWidgetItem* other = ChildNamed(desktop, "other");
    QVERIFY(hung && other);

    mount.holdReadings("hung");
    form.ShellTreeView1->setCurrentItem(hung);
    QTRY_VERIFY(mount.readingsHeld() >= 1);
    QVERIFY(form.Files()->isReading());
    QCOMPARE(form.FileListBox1->model()->rowCount(), 0);
    // The event loop runs: the window answers and repaints.
    bool timerFired = false;
    QTimer::singleShot(10, &form, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    QVERIFY(!form.grab().isNull());
    // The fields take what is typed.
    form.LabeledEdit1->setFocus();
    QTest::keyClicks(form.LabeledEdit1, "x");
    QCOMPARE(form.LabeledEdit1->text(), QString("x"));

    // Another folder is selected and listed; the hung one is dropped.
    form.ShellTreeView1->setCurrentItem(other);
    QTRY_COMPARE(listed(*form.Files()), QStringList{"o1.txt"});
    QVERIFY(!form.Files()->isReading());
    QCOMPARE(QDir::currentPath(), mount.path() + "/other");

    // The hung folder's node shows that it reads, and its children come once the folder answers.
    hung->setExpanded(true);
    QCOMPARE(childNames(hung), QStringList{TShellTreeView::ReadingText()});
    mount.releaseReadings();
    QTRY_COMPARE(childNames(hung), QStringList{"sub"});
    // The reading dropped does not come back over the folder the user went to.
    QTest::qWait(50);
    QCOMPARE(listed(*form.Files()), QStringList{"o1.txt"});
    QCOMPARE(form.Files()->folder(), mount.path() + "/other");
    QDir::setCurrent(QDir::tempPath());
}

// The program is closed while its list and its tree wait for a Desktop on the hung mount: nothing
// waits for those readings, and the program's main() returns. The kernel lets the process go only
// once the file system has answered the call its thread waits in (a FUSE call the file system has
// taken cannot be broken off), so the test lets the readings go after that and sees it end.
void TestHungFolder::programEndsWithAReadingHanging()
{
    TestFuseMount mount;
    if (!mount.skipReason().isEmpty())
        QSKIP(qPrintable(mount.skipReason()));
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(mount.backing()).mkpath("hung"));
    QVERIFY(MakeFile(mount.backing() + "/hung/h1.txt"));
    QVERIFY(QDir(home.desktop()).removeRecursively());
    QVERIFY(QFile::link(mount.path() + "/hung", home.desktop()));
    mount.holdReadings("hung");

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kExitingChild)});
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&] {
        mount.releaseReadings();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    });
    QByteArray said;
    while (!said.contains("ended\n") && program.waitForReadyRead(10000))
        said += program.readAllStandardOutput();
    QVERIFY2(said.contains("ended\n"), "the program's main() did not return while a reading hung");
    QVERIFY(mount.readingsHeld() >= 1);
    QCOMPARE(program.state(), QProcess::Running);

    mount.releaseReadings();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kExitingChild) == 0)
        return RunExitingChild(argc, argv);
    TApplication app(argc, argv);
    TestHungFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hungfolder.moc"
