/*
 * Checks what a file list shows while the reading of its folder is blocked, and what it shows once
 * the reading is let go. The tests build a Fixture whose list begins on a quick folder and whose
 * hook holds back readings of "held"; they take a path, look at the list in between, call
 * release() and let the event loop run until the result is in. Failures come back through the
 * application object, which records those the fixture's list signals and counts exceptions that
 * escape event handlers. That record and the working directory belong to the process and outlive a
 * test, so init() sets them back.
 */
#include "FileList.h"
#include "FolderError.h"

#include "DiskFiles.h"
#include "HeldReadings.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// The list takes paths as QString, while the disk helpers and held.hold() get them as bytes in the
// file system's encoding.
QByteArray bytesOf(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList textsOf(const FileList& list)
{
    QStringList texts;
    for (const FileName& name : list.names())
        texts << name.text();
    return texts;
}

QString currentDirectory()
{
    return QDir::currentPath();
}

// The failures the lists tell (readingFailed), and what escapes an event handler, which nothing
// should: a failure is data, never thrown through Qt's delivery.
class RecordingApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    // Events are delivered through here, so an exception thrown by a handler ends in the counter
    // instead of unwinding through Qt; the event then counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QCoreApplication::notify(receiver, event);
        } catch (...) {
            ++thrown;
        }
        return false;
    }

    // Copies out the parts the tests compare, because they look at them long after the signal has
    // returned.
    void record(const FolderError& e) { folderFailures.append({e.operation(), e.folder(), e.error()}); }

    struct Failure
    {
        FolderError::Operation operation;
        QByteArray folder;
        // An errno value, such as ENOENT.
        int error;
    };
    QList<Failure> folderFailures;
    int thrown = 0;
};

// The cast is not checked: it holds because main() makes a RecordingApplication before it runs a
// test.
RecordingApplication* recorder()
{
    return static_cast<RecordingApplication*>(QCoreApplication::instance());
}

// A list on a folder "start" with the files "s1" and "s2", beside a folder "held" with "h1" to
// "h3" whose readings wait until they are let go, and "other" with "o1".
struct Fixture
{
    // The order of the members matters: they are destroyed from last to first, so the list goes
    // while `held`, whose hook it was given, and the folders are still there.
    TemporaryFolder dir;
    HeldReadings held;
    FileList list;

    Fixture()
    {
        for (const char* folder : {"start", "held", "other"})
            MakeFolder(bytes(folder));
        for (const char* file : {"start/s1", "start/s2", "held/h1", "held/h2", "held/h3", "other/o1"})
            WriteFile(bytes(file), "x");
        // A fixed locale keeps the order of the names the same on every machine.
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        list.setReadingHook(held.hook());
        QObject::connect(&list, &FileList::readingFailed,
                         [](const FolderError& e) { recorder()->record(e); });
        list.takePath(path("start"));
        // From here on readings of "held" wait; "start" has been taken already, and "other" stays
        // quick.
        held.hold(bytes("held"));
    }
    ~Fixture()
    {
        // A failed check returns from a test early, perhaps with a reading still held, so it is
        // let go here too. After a test that ran to its end this is often a second release().
        held.release();
        // The folders go once no reading of the list waits any more.
        QTest::qWait(0);
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QByteArray bytes(const char* relative) const { return bytesOf(path(QString::fromUtf8(relative))); }
};

} // namespace

class TestSlowReading : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void quickReadingShowsAtOnce();
    void slowReadingLeavesTheListReading();
    void slowReadingIsAppliedWhenItComes();
    void nothingCanBeSelectedWhileReading();
    void newerReadingDropsTheOlder();
    void maskChangedWhileReadingIsApplied();
    void lateFailureIsToldAsASignal();
    void longSlowReadingShowsTheHourglassUntilItComes();
    void listGoneBeforeItsReadingEnds();
};

void TestSlowReading::init()
{
    // Taking a path makes it the working directory, so the previous test has left the process
    // inside its own temporary folder.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    recorder()->folderFailures.clear();
    recorder()->thrown = 0;
}

void TestSlowReading::quickReadingShowsAtOnce()
{
    Fixture f;
    QSignalSpy reading(&f.list, &FileList::readingChanged);
    // No event loop runs between this call and the checks: the names must be there when takePath()
    // returns, without even a short true and false of readingChanged.
    f.list.takePath(f.path("other"));
    QCOMPARE(textsOf(f.list), QStringList{"o1"});
    QVERIFY(!f.list.isReading());
    QCOMPARE(reading.size(), 0);
    QCOMPARE(currentDirectory(), f.path("other"));
}

void TestSlowReading::slowReadingLeavesTheListReading()
{
    Fixture f;
    // Index 1 is "s2"; with a name current, the fall to -1 below is a real change and must be
    // signalled.
    f.list.setCurrentIndex(1);
    QSignalSpy changed(&f.list, &FileList::namesChanged);
    QSignalSpy current(&f.list, &FileList::currentIndexChanged);
    QSignalSpy reading(&f.list, &FileList::readingChanged);
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    QCOMPARE(f.list.count(), 0);
    QCOMPARE(f.list.currentIndex(), -1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(current.size(), 1);
    QCOMPARE(reading.size(), 1);
    QCOMPARE(reading.first().first().toBool(), true);
    // The folder was entered as the path was taken; its reading waits.
    QCOMPARE(f.list.folder(), f.path("held"));
    QCOMPARE(currentDirectory(), f.path("held"));
    // The reading gets to the hook in its own time, so the count is polled rather than compared
    // once.
    QTRY_COMPARE(f.held.waiting(), 1);
}

void TestSlowReading::slowReadingIsAppliedWhenItComes()
{
    Fixture f;
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    // The spies start after the path was taken, so they count just what the arrival of the names
    // brings.
    QSignalSpy aboutToChange(&f.list, &FileList::namesAboutToChange);
    QSignalSpy changed(&f.list, &FileList::namesChanged);
    QSignalSpy reading(&f.list, &FileList::readingChanged);
    // The event loop runs meanwhile: the window answers.
    bool timerFired = false;
    // The timer can fire only if the event loop runs. The list must still be reading afterwards,
    // since nothing has been released.
    QTimer::singleShot(10, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    QVERIFY(f.list.isReading());
    f.held.release();
    QTRY_VERIFY(!f.list.isReading());
    QCOMPARE(textsOf(f.list), (QStringList{"h1", "h2", "h3"}));
    QCOMPARE(aboutToChange.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reading.size(), 1);
    QCOMPARE(reading.first().first().toBool(), false);
    QCOMPARE(currentDirectory(), f.path("held"));
    QVERIFY(recorder()->folderFailures.isEmpty());
}

void TestSlowReading::nothingCanBeSelectedWhileReading()
{
    Fixture f;
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    QSignalSpy current(&f.list, &FileList::currentIndexChanged);
    // Positions 0 and 1 were valid in "start", but the list is empty while it reads, so the same
    // numbers must now be refused without a signal.
    f.list.setCurrentIndex(0);
    QCOMPARE(f.list.currentIndex(), -1);
    QVERIFY(!f.list.moveName(0, 1));
    QVERIFY(!f.list.lacksDateTaken(0));
    QCOMPARE(current.size(), 0);
}

void TestSlowReading::newerReadingDropsTheOlder()
{
    Fixture f;
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    QSignalSpy reading(&f.list, &FileList::readingChanged);
    f.list.takePath(f.path("other"));
    QVERIFY(!f.list.isReading());
    QCOMPARE(textsOf(f.list), QStringList{"o1"});
    QCOMPARE(reading.size(), 1);
    QCOMPARE(currentDirectory(), f.path("other"));
    // The held reading ends after all; the list stays where the user went.
    QSignalSpy changed(&f.list, &FileList::namesChanged);
    f.held.release();
    QTRY_COMPARE(f.held.waiting(), 0);
    // A count of 0 tells that the hook has let the reading go, not that its result was delivered.
    // This wait gives a stale result time to arrive, so that the checks below would see it
    // applied.
    QTest::qWait(50);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(textsOf(f.list), QStringList{"o1"});
    QCOMPARE(f.list.folder(), f.path("other"));
    QCOMPARE(currentDirectory(), f.path("other"));
}

void TestSlowReading::maskChangedWhileReadingIsApplied()
{
    Fixture f;
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    // The mask set during the wait neither ends the reading nor is lost: of "h1", "h2" and "h3" it
    // lets "h2" through.
    f.list.setMask("*2");
    QVERIFY(f.list.isReading());
    QCOMPARE(f.list.count(), 0);
    f.held.release();
    QTRY_VERIFY(!f.list.isReading());
    QCOMPARE(textsOf(f.list), QStringList{"h2"});
    QCOMPARE(f.list.mask(), QString("*2"));
}

void TestSlowReading::lateFailureIsToldAsASignal()
{
    Fixture f;
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    // The folder is removed once the reading stands at the hook, well after takePath() has
    // returned, so the failure can come only through the signal.
    QTRY_COMPARE(f.held.waiting(), 1);
    QVERIFY(RemoveTree(f.bytes("held")));
    QSignalSpy changed(&f.list, &FileList::namesChanged);
    f.held.release();
    QTRY_VERIFY(!f.list.isReading());
    QCOMPARE(recorder()->folderFailures.size(), 1);
    const RecordingApplication::Failure failure = recorder()->folderFailures.first();
    QCOMPARE(failure.operation, FolderError::Operation::Enter);
    QCOMPARE(failure.folder, f.bytes("held"));
    QCOMPARE(failure.error, ENOENT);
    // The failure came up during event delivery, where notify() would have counted an exception.
    QCOMPARE(recorder()->thrown, 0);
    // The list was empty already and stays so, yet the end of the reading is still told by one
    // namesChanged.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.list.count(), 0);
}

void TestSlowReading::longSlowReadingShowsTheHourglassUntilItComes()
{
    Fixture f;
    // With "h1" to "h3" this makes the 153 names counted below.
    for (int i = 0; i < 150; ++i)
        WriteFile(f.bytes("held") + "/many" + QByteArray::number(i), "x");
    QSignalSpy started(&f.list, &FileList::longReadingStarted);
    QSignalSpy finished(&f.list, &FileList::longReadingFinished);
    f.list.takePath(f.path("held"));
    QVERIFY(f.list.isReading());
    QCOMPARE(started.size(), 0);
    f.held.release();
    QTRY_VERIFY(!f.list.isReading());
    QCOMPARE(f.list.count(), 153);
    QCOMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 1);
}

void TestSlowReading::listGoneBeforeItsReadingEnds()
{
    Fixture f;
    {
        // A second list that shares the fixture's hook and is destroyed at the end of this block,
        // while its reading is still held.
        FileList list;
        list.setReadingEnabled(true);
        list.setReadingHook(f.held.hook());
        list.takePath(f.path("held"));
        QVERIFY(list.isReading());
        QTRY_COMPARE(f.held.waiting(), 1);
    }
    f.held.release();
    QTRY_COMPARE(f.held.waiting(), 0);
    // Time for a late result to be delivered after its list is gone.
    QTest::qWait(20);
    QVERIFY(recorder()->folderFailures.isEmpty());
}

int main(int argc, char** argv)
{
    // QTEST_MAIN would make an application of Qt's own class; recorder() needs this one.
    RecordingApplication app(argc, argv);
    TestSlowReading test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_slowreading.moc"
