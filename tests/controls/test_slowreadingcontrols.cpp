/*
 * Checks what the file list and the folder tree show between asking for a folder's contents and
 * getting them. A HeldReadings object is connected through the control's reading hook, hold names
 * the folder whose reading is to stop, and release lets it go on. In between a test looks at the
 * placeholder, and afterwards it waits with the QTRY macros, since the result comes in while the
 * event loop runs. HeldReadings is declared before the control in each test, so it is destroyed
 * after it.
 */
#include "FileList.h"
#include "TFileListBox.h"
#include "TShellTreeView.h"

#include "DiskFiles.h"
#include "HeldReadings.h"
#include "TestHome.h"
#include "WidgetEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Folders are held by the bytes of their path, the same form that PathBytes returns.
QByteArray bytesOf(const QString& path)
{
    return QFile::encodeName(path);
}

QStringList childNames(const QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// How many pixels of a rectangle of the widget's picture are not the colour of its background.
int inkIn(QWidget* widget, const QRect& area)
{
    // grab paints the widget at once, so the picture shows its present state and not that of the
    // last repaint on screen.
    const QImage picture = widget->grab().toImage();
    const QRgb background = widget->palette().color(QPalette::Base).rgb();
    int ink = 0;
    // bottom() and right() are the last pixels inside, hence <=: a row 16 high from 0 covers 0 to
    // 15. The picture's own size limits the loops too, so an area reaching past it is cut off.
    for (int y = area.top(); y <= area.bottom() && y < picture.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < picture.width(); ++x)
            ink += picture.pixel(x, y) != background;
    }
    return ink;
}

} // namespace

// The file list and the folder tree while a reading is held, as a folder on a hung mount holds it.
class TestSlowReadingControls : public QObject
{
    Q_OBJECT

    TestHome home;

    QString desktop(const QString& relative = {}) const
    {
        // Without this check the Desktop's own path would end in a slash.
        return relative.isEmpty() ? home.desktop() : home.desktop() + u'/' + relative;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QDir d(home.desktop());
        // Two files in files and one in files-held let the row count tell whose contents the list
        // shows: 2 before, 0 while held, 1 after.
        for (const char* folder : {"held/inner1", "held/inner2", "quick/q", "files", "files-held"})
            QVERIFY(d.mkpath(QString::fromUtf8(folder)));
        for (const char* file : {"files/a.txt", "files/b.txt", "files-held/c.txt"})
            WriteFile(bytesOf(desktop(QString::fromUtf8(file))), "x");
    }

    void listShowsThatItIsReading()
    {
        HeldReadings held;
        FileList list;
        list.setCollationLocale(QLocale(QLocale::English));
        // The hook is set before the first takePath, so that reading goes through it as well.
        // Nothing is held yet, and it runs to its end.
        list.setReadingHook(held.hook());
        list.takePath(desktop("files"));
        TFileListBox box(&list);
        box.resize(177, 129);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.model()->rowCount(), 2);
        const QRect firstRow(0, 0, box.viewport()->width(), TFileListBox::kRowHeight);
        // Measured while real names are shown. The last check of the test uses it to prove that
        // inkIn does see painted text.
        const int namesInk = inkIn(box.viewport(), firstRow);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Description), QString());

        // The hold comes before takePath, or the reading could be over before it was stopped.
        held.hold(bytesOf(desktop("files-held")));
        list.takePath(desktop("files-held"));
        QVERIFY(list.isReading());
        // Not a row: nothing to select, nothing in the model.
        QCOMPARE(box.model()->rowCount(), 0);
        QVERIFY(!box.indexAt(QPoint(5, 5)).isValid());
        // The click falls in the first row, where the reading text is painted, and must leave both
        // the list and the box without a current row.
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(list.currentIndex(), -1);
        QVERIFY(!box.currentIndex().isValid());
        // Painted where the first name will be, and told to assistive technology.
        QVERIFY(inkIn(box.viewport(), firstRow) > 0);
        // The second row is bare, so the text keeps to one row and nothing remains of b.txt.
        QVERIFY(inkIn(box.viewport(), firstRow.translated(0, TFileListBox::kRowHeight)) == 0);
        QCOMPARE(accessible->text(QAccessible::Description), TFileListBox::ReadingText());

        held.release();
        QTRY_VERIFY(!list.isReading());
        QCOMPARE(box.model()->rowCount(), 1);
        QCOMPARE(box.model()->index(0, 0).data().toString(), QString("c.txt"));
        QCOMPARE(accessible->text(QAccessible::Description), QString());
        QVERIFY(namesInk > 0);
    }

    void nodeShowsThatItIsReading()
    {
        HeldReadings held;
        TShellTreeView tree;
        tree.setReadingHook(held.hook());
        tree.Populate();
        QTreeWidgetItem* node = ChildNamed(tree.topLevelItem(0), "held");
        QVERIFY(node);
        // Held after Populate, so that the Desktop could be read and the node found.
        held.hold(bytesOf(desktop("held")));
        node->setExpanded(true);
        QCOMPARE(childNames(node), QStringList{TShellTreeView::ReadingText()});
        QTreeWidgetItem* row = node->child(0);
        // Without flags the row is neither enabled nor selectable, and its empty path below keeps
        // it from passing for a folder.
        QCOMPARE(row->flags(), Qt::NoItemFlags);
        QVERIFY(TShellTreeView::PathBytes(row).isEmpty());
        // The keys pass over it: the selection never lands there.
        tree.setFocus();
        tree.setCurrentItem(node);
        // The placeholder is the next row under the expanded node, so Down would land on it if it
        // could be selected.
        QTest::keyClick(&tree, Qt::Key_Down);
        QVERIFY(tree.currentItem() != row);

        // The window answers meanwhile.
        bool timerFired = false;
        // The timer needs a running event loop, so it fires only if the held reading does not
        // block the window's thread.
        QTimer::singleShot(10, [&] { timerFired = true; });
        QTRY_VERIFY(timerFired);

        held.release();
        // The whole list is compared, so this passes once the placeholder has gone and both
        // folders have come. The row pointer is not used after the release.
        QTRY_COMPARE(childNames(node), (QStringList{"inner1", "inner2"}));
        QCOMPARE(TShellTreeView::PathBytes(node->child(0)), bytesOf(desktop("held/inner1")));
    }

    void collapsedNodeDropsItsChildren()
    {
        HeldReadings held;
        TShellTreeView tree;
        tree.setReadingHook(held.hook());
        tree.Populate();
        QTreeWidgetItem* node = ChildNamed(tree.topLevelItem(0), "held");
        QVERIFY(node);
        held.hold(bytesOf(desktop("held")));
        node->setExpanded(true);
        // Waits until the reading has reached the hook, so that the collapse comes in the middle
        // of it.
        QTRY_COMPARE(held.waiting(), 1);
        node->setExpanded(false);
        // The placeholder goes with the collapse, without waiting for the reading to end.
        QCOMPARE(node->childCount(), 0);
        held.release();
        QTRY_COMPARE(held.waiting(), 0);
        // The reading has moved on, and these 20 milliseconds of event loop let a late result
        // arrive. The node must stay empty all the same.
        QTest::qWait(20);
        QCOMPARE(node->childCount(), 0);
        // Expanded again, it reads them anew.
        node->setExpanded(true);
        // Compared without a wait: with nothing held, the children are there when setExpanded
        // returns.
        QCOMPARE(childNames(node), (QStringList{"inner1", "inner2"}));
    }

    void desktopHeldAtTheStart()
    {
        HeldReadings held;
        TShellTreeView tree;
        tree.setReadingHook(held.hook());
        // Populate reads the Desktop itself, so here the hold has to come before it.
        held.hold(bytesOf(desktop()));
        tree.Populate();
        QTreeWidgetItem* top = tree.topLevelItem(0);
        // The fixed nodes do not depend on the reading and are there already, with the placeholder
        // after them.
        QCOMPARE(childNames(top),
                 (QStringList{"Домашняя папка", "Компьютер", "Корзина", TShellTreeView::ReadingText()}));
        QCOMPARE(tree.currentItem(), top);
        held.release();
        QTRY_VERIFY(ChildNamed(top, "quick"));
        // The folders that arrive must go in after the fixed nodes, not before or between them.
        QCOMPARE(childNames(top).mid(0, 3), (QStringList{"Домашняя папка", "Компьютер", "Корзина"}));
        QVERIFY(!childNames(top).contains(TShellTreeView::ReadingText()));
    }

    void treeGoneBeforeItsChildrenCome()
    {
        HeldReadings held;
        {
            // The inner block destroys the tree while its reading is still held, and held itself
            // lives on to release it.
            TShellTreeView tree;
            tree.setReadingHook(held.hook());
            tree.Populate();
            QTreeWidgetItem* node = ChildNamed(tree.topLevelItem(0), "held");
            QVERIFY(node);
            held.hold(bytesOf(desktop("held")));
            node->setExpanded(true);
            QTRY_COMPARE(held.waiting(), 1);
        }
        held.release();
        QTRY_COMPARE(held.waiting(), 0);
        // Lets the event loop deliver what the reading may have left behind. Nothing is compared
        // afterwards: the test passes by getting to its end without a crash.
        QTest::qWait(20);
    }
};

QTEST_MAIN(TestSlowReadingControls)
#include "test_slowreadingcontrols.moc"
