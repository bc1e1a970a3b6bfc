/*
 * Checks that a list model mirrors the FileList it is given, using real files in temporary
 * directories. Each reading of the list must reach the model as one reset: modelAboutToBeReset
 * while the old rows still stand, then modelReset with the new ones. The tests drive the list
 * through takePath, read and setMask and look at the result only through the model, including
 * after a failed reading and after the list is deleted.
 */
#include "FileDescriptor.h"
#include "FileList.h"
#include "FileListModel.h"
#include "FolderError.h"
#include "NameText.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>

namespace {

// Takes bytes, not a QString, so that a test can create a name that is not valid UTF-8.
void makeFile(const QByteArray& path)
{
    const FileDescriptor file(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    QVERIFY2(file.isOpen(), path.constData());
}

} // namespace

class TestFileListModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void showsTheNamesInOrder();
    void isResetAroundEveryReading();
    void isResetAroundAFailedReading();
    void outlivesItsList();
};

void TestFileListModel::init()
{
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void TestFileListModel::showsTheNamesInOrder()
{
    QTemporaryDir dir;
    const QByteArray folder = NameBytes(dir.path());
    makeFile(folder + "/b.txt");
    makeFile(folder + "/A.txt");
    // The byte 0xff is never valid in UTF-8, so this name displays as U+FFFD while NameBytesRole
    // must still return the byte itself.
    makeFile(folder + "/\xff.txt");
    FileList list;
    list.setCollationLocale(QLocale(QLocale::English));
    list.setReadingEnabled(true);
    FileListModel model(&list);
    // Attached before the first reading so that it also checks the model through that reset.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    list.takePath(dir.path());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("A.txt"));
    QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("b.txt"));
    QCOMPARE(model.data(model.index(2)).toString(), QStringLiteral("\uFFFD.txt"));
    QCOMPARE(model.data(model.index(2), FileListModel::NameBytesRole).toByteArray(), QByteArray("\xff.txt"));
    QVERIFY(!model.data(model.index(0), Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(3)).isValid());
    QCOMPARE(model.rowCount(model.index(0)), 0); // a list has no children
    // Removed by its bytes, because the decoded name no longer holds 0xff and the directory's own
    // cleanup, which works with QString names, could miss the file.
    QCOMPARE(::unlink(QByteArray(folder + "/\xff.txt").constData()), 0);
}

void TestFileListModel::isResetAroundEveryReading()
{
    QTemporaryDir dir;
    makeFile(NameBytes(dir.filePath("a")));
    FileList list;
    list.setReadingEnabled(true);
    list.takePath(dir.path());
    FileListModel model(&list);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Starts at -1, a count no model reports, so a signal that never came cannot pass for an empty
    // model.
    int rowsWhenAboutToReset = -1;
    connect(&model, &QAbstractItemModel::modelAboutToBeReset,
            [&] { rowsWhenAboutToReset = model.rowCount(); });
    makeFile(NameBytes(dir.filePath("b")));
    list.read();
    QCOMPARE(aboutToReset.size(), 1);
    QCOMPARE(reset.size(), 1);
    // File b exists on disk by now, yet the model still answers with the old single row.
    QCOMPARE(rowsWhenAboutToReset, 1);
    QCOMPARE(model.rowCount(), 2);
    // Changing the mask reads again without a call to read: of a and b only b stays, and the reset
    // count goes from 1 to 2.
    list.setMask("b*");
    QCOMPARE(reset.size(), 2);
    QCOMPARE(model.rowCount(), 1);
}

void TestFileListModel::isResetAroundAFailedReading()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("gone"));
    makeFile(NameBytes(dir.filePath("gone/a")));
    FileList list;
    list.setReadingEnabled(true);
    list.takePath(dir.filePath("gone"));
    FileListModel model(&list);
    QCOMPARE(model.rowCount(), 1);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QVERIFY(QDir(dir.filePath("gone")).removeRecursively());
    // The exception must not leave the reset half done: a view told of a coming reset waits for
    // its end. The old row goes too, from 1 to 0.
    QVERIFY_THROWS_EXCEPTION(FolderError, list.read());
    QCOMPARE(aboutToReset.size(), 1);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestFileListModel::outlivesItsList()
{
    // On the heap so that it can be destroyed while the model is still in scope.
    auto* list = new FileList;
    FileListModel model(list);
    delete list;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0)).isValid());
}

QTEST_GUILESS_MAIN(TestFileListModel)
#include "test_filelistmodel.moc"
