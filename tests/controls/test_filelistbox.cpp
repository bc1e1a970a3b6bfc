#include "FileList.h"
#include "TFileListBox.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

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

    static QStringList longFolderFiles()
    {
        return {QStringLiteral("a.txt"), QStringLiteral("Отчёт о командировке в Санкт-Петербург.doc"),
                QStringLiteral("Отчёт о командировке в Санкт-Петербург.docx")};
    }

    // The tooltip shown when the mouse rests on a row, or "" when none shows.
    static QString toolTipOver(TFileListBox& box, int row)
    {
        QToolTip::hideText(); // which takes a moment
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("(an earlier tooltip stays)");
        const QPoint at = box.visualRect(box.model()->index(row, 0)).center();
        QHelpEvent rest(QEvent::ToolTip, at, box.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(box.viewport(), &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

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
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("long")));
        for (const QString& name : longFolderFiles())
            touch(dir.filePath(QStringLiteral("long/") + name));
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

    // A name too long for the list's width shows whole as the row's tooltip, with the row's note
    // when the window gives one; one that fits has none. Two long names that differ only in their
    // extension look the same in the list.
    void longNamesShowWholeAsTheRowsTooltip_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("a short name: no tooltip") << 0 << false << "";
        QTest::newRow("a long name") << 1 << false << "Отчёт о командировке в Санкт-Петербург.doc";
        QTest::newRow("the same long name with another extension")
            << 2 << false << "Отчёт о командировке в Санкт-Петербург.docx";
        QTest::newRow("a short name with a note: still no tooltip") << 0 << true << "";
        QTest::newRow("a long name with its row's note")
            << 2 << true << "Отчёт о командировке в Санкт-Петербург.docx\nnote of row 2";
        QTest::newRow("a long name whose note is empty")
            << 1 << true << "Отчёт о командировке в Санкт-Петербург.doc";
    }
    void longNamesShowWholeAsTheRowsTooltip()
    {
        QFETCH(int, row);
        QFETCH(bool, noted);
        QFETCH(QString, tooltip);
        Shown s;
        if (noted)
            s.box.setRowNote(
                [](int r) { return r == 1 ? QString() : QStringLiteral("note of row %1").arg(r); });
        s.list.takePath(dir.filePath(QStringLiteral("long")));
        QCOMPARE(ShownNames(&s.box), longFolderFiles());
        const QModelIndex index = s.box.model()->index(row, 0);
        // Whether the name fits is what the list shows of it.
        const bool fits =
            TFileListBox::kTextIndent + s.box.fontMetrics().horizontalAdvance(index.data().toString()) <=
            s.box.viewport()->width();
        QCOMPARE(fits, tooltip.isEmpty());

        QCOMPARE(s.box.RowToolTip(index), tooltip);
        QCOMPARE(toolTipOver(s.box, row), tooltip);
    }

    // Where a dragged row lands: above the row under the pointer on its upper half, below it on
    // its lower half, in the row's own place on its middle pixel row, last below all the rows.
    void dropPlaces_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<int>("offset"); // pixel rows down into the row; -1 below every row
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("lineAtRow"); // the line under the row of that index, -1 none
        QTest::addColumn<bool>("lineBelow");
        const QStringList abcd{"a.txt", "b.txt", "c.txt", "d.txt"};
        QTest::newRow("up, on the upper half: above it")
            << 3 << 1 << 2 << QStringList{"a.txt", "d.txt", "b.txt", "c.txt"} << 1 << false;
        QTest::newRow("up, on the lower half: below it")
            << 3 << 1 << 10 << QStringList{"a.txt", "b.txt", "d.txt", "c.txt"} << 2 << false;
        QTest::newRow("down, on the upper half: above it")
            << 0 << 2 << 2 << QStringList{"b.txt", "a.txt", "c.txt", "d.txt"} << 1 << true;
        QTest::newRow("down, on the lower half: below it")
            << 0 << 2 << 10 << QStringList{"b.txt", "c.txt", "a.txt", "d.txt"} << 2 << true;
        QTest::newRow("on the middle pixel row: its place")
            << 0 << 2 << (TFileListBox::kRowHeight - 1) / 2 << QStringList{"b.txt", "c.txt", "a.txt", "d.txt"}
            << 2 << true;
        QTest::newRow("below every row: last")
            << 1 << 0 << -1 << QStringList{"a.txt", "c.txt", "d.txt", "b.txt"} << 3 << true;
        QTest::newRow("on its own lower half: nowhere else, no line") << 1 << 1 << 10 << abcd << -1 << false;
        QTest::newRow("on the upper half of the row below it: nowhere else, no line")
            << 1 << 2 << 2 << abcd << -1 << false;
    }
    void dropPlaces()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(int, offset);
        QFETCH(QStringList, after);
        QFETCH(int, lineAtRow);
        QFETCH(bool, lineBelow);
        QTemporaryDir four;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            touch(four.filePath(QLatin1String(name)));
        Shown s;
        s.list.takePath(four.path());
        QCOMPARE(s.list.count(), 4);
        const QRect row = s.box.visualRect(s.box.model()->index(onto, 0));
        const QPoint at = offset < 0 ? QPoint(10, s.box.visualRect(s.box.model()->index(3, 0)).bottom() + 20)
                                     : QPoint(10, row.top() + offset);
        std::unique_ptr<QMimeData> data(s.box.RowMimeData(from));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.box.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.box.viewport(), &move);
        QVERIFY(move.isAccepted());
        // The line stands where the row will land, and is drawn there.
        if (lineAtRow < 0) {
            QCOMPARE(s.box.DropLineY(), -1);
        } else {
            const QRect landing = s.box.visualRect(s.box.model()->index(lineAtRow, 0));
            QCOMPARE(s.box.DropLineY(), lineBelow ? landing.bottom() + 1 : landing.top());
            const QImage shown = s.box.viewport()->grab().toImage();
            QCOMPARE(shown.pixelColor(s.box.viewport()->width() / 2, s.box.DropLineY()), QColor(Qt::black));
        }
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.box.viewport(), &drop);
        QCOMPARE(ShownNames(&s.box), after);
        // Gone with the drop.
        QCOMPARE(s.box.DropLineY(), -1);
    }

    // The line goes when the drag leaves the list.
    void dropLineGoesWithTheDrag()
    {
        Shown s;
        s.list.takePath(dir.filePath(QStringLiteral("long")));
        std::unique_ptr<QMimeData> data(s.box.RowMimeData(2));
        const QPoint at(10, 2);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.box.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.box.viewport(), &move);
        QCOMPARE(s.box.DropLineY(), 0);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(s.box.viewport(), &leave);
        QCOMPARE(s.box.DropLineY(), -1);
    }

    // F5 reads the folder again: a file made meanwhile shows, a file gone goes.
    void f5ReadsTheFolderAgain()
    {
        QTemporaryDir folder;
        touch(folder.filePath(QStringLiteral("a.txt")));
        Shown s;
        s.list.takePath(folder.path());
        QCOMPARE(ShownNames(&s.box), QStringList{"a.txt"});
        touch(folder.filePath(QStringLiteral("b.txt")));
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("a.txt"))));
        QCOMPARE(ShownNames(&s.box), QStringList{"a.txt"}); // nothing watches it
        QTest::keyClick(&s.box, Qt::Key_F5);
        QTRY_COMPARE(ShownNames(&s.box), QStringList{"b.txt"});
    }

    // Below the rows, the tooltip tells which folder is listed.
    void emptyAreaTellsTheFolder()
    {
        Shown s;
        s.list.takePath(dir.filePath(QStringLiteral("long")));
        QCOMPARE(s.box.FolderToolTip(), QStringLiteral("Папка: ") + dir.filePath(QStringLiteral("long")));
        QToolTip::hideText();
        QVERIFY(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint below(10, s.box.viewport()->height() - 5);
        QVERIFY(!s.box.indexAt(below).isValid());
        QHelpEvent rest(QEvent::ToolTip, below, s.box.viewport()->mapToGlobal(below));
        QCoreApplication::sendEvent(s.box.viewport(), &rest);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), s.box.FolderToolTip());
    }
};

QTEST_MAIN(TestFileListBox)
#include "test_filelistbox.moc"
