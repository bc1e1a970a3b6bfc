#include "FileList.h"
#include "TFileListBox.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The list's size in the main window.
constexpr QSize kListSize(177, 129);

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

// The file list's window on a FileList, at its size in the main window, on real folders.
class TestFileListBox : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString startFolder;

    struct Shown
    {
        FileList list;
        TFileListBox box{&list};
        Shown()
        {
            list.setCollationLocale(QLocale(QLocale::English));
            box.resize(kListSize);
            box.show();
        }
    };

    // The first row the list shows at its top.
    static int topRow(const TFileListBox& box)
    {
        return box.indexAt(QPoint(TFileListBox::kTextIndent, 1)).row();
    }

private slots:
    void initTestCase()
    {
        startFolder = QDir::currentPath();
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("many")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("other")));
        for (int i = 0; i < 200; ++i)
            touch(dir.filePath(QStringLiteral("many/f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        for (int i = 0; i < 50; ++i)
            touch(dir.filePath(QStringLiteral("other/g%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
    }

    void cleanupTestCase() { QDir::setCurrent(startFolder); }

    // Every reading shows its first rows, with nothing selected, however far down the list was
    // scrolled and whatever was selected there.
    void everyReadingStartsAtTheTop_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::newRow("the same folder read again") << "again";
        QTest::newRow("a mask that finds the same files") << "mask";
        QTest::newRow("another folder") << "other";
        QTest::newRow("a file of the folder taken as a path") << "file";
    }
    void everyReadingStartsAtTheTop()
    {
        QFETCH(QString, reading);
        Shown s;
        s.list.takePath(dir.filePath(QStringLiteral("many")));
        QCOMPARE(s.list.count(), 200);
        s.box.setCurrentIndex(s.box.model()->index(199, 0));
        s.box.scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(s.box.verticalScrollBar()->value() > 0);
        QVERIFY(topRow(s.box) > 0);

        if (reading == QStringLiteral("again"))
            s.list.read();
        else if (reading == QStringLiteral("mask"))
            s.list.setMask(QStringLiteral("*.txt"));
        else if (reading == QStringLiteral("other"))
            s.list.takePath(dir.filePath(QStringLiteral("other")));
        else
            s.list.takePath(dir.filePath(QStringLiteral("many/f010.txt")));
        QCoreApplication::processEvents(); // the view lays out its new rows

        if (reading == QStringLiteral("file")) {
            // Then the taken file is selected and scrolled to, from the top.
            QCOMPARE(s.list.currentIndex(), 10);
            QCOMPARE(s.box.currentIndex().row(), 10);
            QVERIFY(s.box.visualRect(s.box.currentIndex()).intersects(s.box.viewport()->rect()));
            QVERIFY(topRow(s.box) <= 10);
            return;
        }
        QCOMPARE(s.box.verticalScrollBar()->value(), 0);
        QCOMPARE(topRow(s.box), 0);
        QCOMPARE(s.list.currentIndex(), -1);
        QVERIFY(!s.box.currentIndex().isValid());
        QVERIFY(s.box.selectionModel()->selectedIndexes().isEmpty());
    }
};

QTEST_MAIN(TestFileListBox)
#include "test_filelistbox.moc"
