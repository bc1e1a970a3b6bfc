/*
 * Checks, path by path, where SplitPath ends the folder, where it begins the last name, and
 * whether it finds a folder at all.
 */
#include "PathParts.h"

#include <QTest>

class TestPathParts : public QObject
{
    Q_OBJECT
private slots:
    void splits_data();
    void splits();
};

void TestPathParts::splits_data()
{
    QTest::addColumn<QByteArray>("path");
    // In these rows it is true exactly where the folder is not empty.
    QTest::addColumn<bool>("inFolder");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("a bare name") << QByteArray("photo.jpg") << false << QByteArray()
                                 << QByteArray("photo.jpg");
    QTest::newRow("a name in a folder")
        << QByteArray("2024/photo.jpg") << true << QByteArray("2024") << QByteArray("photo.jpg");
    QTest::newRow("a name two folders down")
        << QByteArray("a/b/photo.jpg") << true << QByteArray("a/b") << QByteArray("photo.jpg");
    // Read as a/b, which splits into a and b.
    QTest::newRow("a slash at the end is no part")
        << QByteArray("a/b/") << true << QByteArray("a") << QByteArray("b");
    QTest::newRow("slashes at the end") << QByteArray("b///") << false << QByteArray() << QByteArray("b");
    // The root keeps its slash as the folder, otherwise /b would look like the bare name b.
    QTest::newRow("a name in the root") << QByteArray("/b") << true << QByteArray("/") << QByteArray("b");
    // There is a folder but no last name, so inFolder being true does not promise a name.
    QTest::newRow("the root itself") << QByteArray("/") << true << QByteArray("/") << QByteArray();
    QTest::newRow("slashes only") << QByteArray("///") << true << QByteArray("/") << QByteArray();
    QTest::newRow("dots are parts like any other")
        << QByteArray("a/..") << true << QByteArray("a") << QByteArray("..");
    QTest::newRow("nothing") << QByteArray() << false << QByteArray() << QByteArray();
}

void TestPathParts::splits()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, inFolder);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, last);
    const PathParts parts = SplitPath(path);
    QCOMPARE(parts.inFolder, inFolder);
    // QCOMPARE needs the same type on both sides, so the parts are turned into the type of the
    // columns.
    QCOMPARE(parts.folder.toByteArray(), folder);
    QCOMPARE(parts.last.toByteArray(), last);
}

QTEST_GUILESS_MAIN(TestPathParts)

#include "test_pathparts.moc"
