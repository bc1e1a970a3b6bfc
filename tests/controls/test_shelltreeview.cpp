/*
 * Builds a small home folder on disk and checks what TShellTreeView makes of it: which folders
 * appear and in what order, what path a node gives, when folders are read, and how rows scroll
 * into view. Each test makes its own tree and calls Populate, while the home folder is shared by
 * them all, so a test that adds folders removes them again. Nodes are reached by their shown names
 * from the Desktop node down, and a spy on Change tells whether an action counted as a new
 * selection.
 */
#include "TShellTreeView.h"

#include "DiskFiles.h"
#include "TestHome.h"
#include "WidgetEvents.h"
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>

#include <QTest>

#include <sys/stat.h>

namespace {

// Two folders in the home folder.
const QString kLongName = QStringLiteral("Фотографии с летнего отпуска на Чёрном море");
// Short names, each level 19 pixels further in.
const QString kDeepPath = QStringLiteral("deep/d1/d2/d3/d4/d5/d6/d7/d8");

// The node of a path of names below the Desktop, its parents expanded.
QTreeWidgetItem* expandedTo(TShellTreeView& tree, const QString& path)
{
    // The walk starts at the Desktop node and expands each parent before looking for the next
    // name, because a folder's children are read on its first expansion. For "beta" it expands the
    // Desktop and returns beta itself unexpanded. An empty path splits into one empty name, not
    // into none, so callers that want the Desktop take the top item directly.
    QTreeWidgetItem* item = tree.topLevelItem(0);
    for (const QString& name : path.split(u'/')) {
        item->setExpanded(true);
        item = ChildNamed(item, name);
        // A missing name ends the walk with null, which the callers check before they use the
        // node.
        if (!item)
            return nullptr;
    }
    return item;
}

// Every shown row of a tree, top to bottom.
QList<QTreeWidgetItem*> shownRows(const TShellTreeView& tree)
{
    QList<QTreeWidgetItem*> rows;
    // itemBelow steps into expanded nodes, skips the children of collapsed ones and gives null
    // after the last row, which ends the loop.
    for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = tree.itemBelow(item))
        rows << item;
    return rows;
}

} // namespace

// The tree from the Desktop down, on a home folder made for the test.
class TestShellTreeView : public QObject
{
    Q_OBJECT

    TestHome home;

    QString desktop() const { return home.desktop(); }

    static QStringList childNames(const QTreeWidgetItem* item)
    {
        // Direct children in tree order, so comparing two of these lists checks the order as well
        // as the names.
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QDir d(home.path());
        QVERIFY(d.mkpath(QStringLiteral("Desktop/beta/inner")));
        QVERIFY(d.mkpath(QStringLiteral("Desktop/Alpha")));
        // Must not appear in the tree: the expected list of the Desktop's children leaves it out.
        QVERIFY(d.mkpath(QStringLiteral("Desktop/.hidden")));
        // Made together with folder9 to tell the two orders apart: by characters folder10 would
        // come first, by number folder9 does.
        QVERIFY(d.mkpath(QStringLiteral("Desktop/folder10")));
        QVERIFY(d.mkpath(QStringLiteral("Desktop/folder9")));
        // Put in the home folder and not on the Desktop, so the long name and the deep path leave
        // the Desktop's list of children as it is.
        QVERIFY(d.mkpath(kLongName));
        QVERIFY(d.mkpath(kDeepPath));
        QFile file(home.filePath(QStringLiteral("Desktop/note.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A link to a folder is listed as a folder, under the link's own name.
        QVERIFY(QFile::link(home.filePath(QStringLiteral("Desktop/beta")),
                            home.filePath(QStringLiteral("Desktop/link-to-beta"))));
    }

    void desktopNodeSelectedAtStart()
    {
        TShellTreeView tree;
        // The spy is attached before Populate, since the one Change expected here is emitted while
        // the tree is being filled.
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        tree.Populate();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Рабочий стол"));
        QVERIFY(root->isExpanded());
        QCOMPARE(tree.currentItem(), root);
        QCOMPARE(tree.Path(), desktop());
        QVERIFY(!tree.rootIsDecorated());
        QCOMPARE(tree.indentation(), 19);
    }

    void desktopChildrenInOrderFoldersOnly()
    {
        TShellTreeView tree;
        tree.Populate();
        // The three fixed nodes come first, then the folders, with folder9 ahead of folder10.
        // Neither .hidden nor the file note.txt is in the list.
        QCOMPARE(childNames(tree.topLevelItem(0)),
                 (QStringList{QStringLiteral("Домашняя папка"), QStringLiteral("Компьютер"),
                              QStringLiteral("Корзина"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                              QStringLiteral("folder9"), QStringLiteral("folder10"),
                              QStringLiteral("link-to-beta")}));
        // The static Path takes any node; the one without arguments answers for the current node.
        QCOMPARE(TShellTreeView::Path(ChildNamed(tree.topLevelItem(0), QStringLiteral("Домашняя папка"))),
                 QDir::homePath());
        QCOMPARE(TShellTreeView::Path(ChildNamed(tree.topLevelItem(0), QStringLiteral("beta"))),
                 desktop() + QStringLiteral("/beta"));
    }

    void pathlessNodesGiveTheirDisplayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("computer") << QStringLiteral("Компьютер");
        QTest::newRow("trash") << QStringLiteral("Корзина");
    }
    void pathlessNodesGiveTheirDisplayName()
    {
        QFETCH(QString, name);
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* node = ChildNamed(tree.topLevelItem(0), name);
        QVERIFY(node);
        // Created after Populate, so the Change for the initial selection is not counted.
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        tree.setCurrentItem(node);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.Path(), name);
    }

    // A folder's name shows as text, by the one decoder of names, and its path stays the bytes the
    // file system has, so that it can be entered whatever they are.
    void folderNamesAsBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        // In UTF-8 the byte E9 opens a three-byte character, and here nothing follows it, so it
        // shows as one replacement character.
        QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFD");
        // The literal is split because a hex escape takes every hex digit after it, and the b of
        // "bom" is one. The three bytes are the UTF-8 form of U+FEFF, which has to stay in the
        // name and not be dropped.
        QTest::newRow("a byte order mark at the start") << QByteArray("\xef\xbb\xbf"
                                                                      "bom")
                                                        << QStringLiteral("\uFEFFbom");
        // D0 is the first byte of a two-byte character whose second byte is missing.
        QTest::newRow("a cut character") << QByteArray("\xd0") << QStringLiteral("\uFFFD");
    }
    void folderNamesAsBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QByteArray parent = QFile::encodeName(home.filePath(QStringLiteral("bytes")));
        const QByteArray folder = parent + '/' + name;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("bytes"))));
        // Made with the system call, which takes the bytes as they are; a name passed through
        // QString would lose the ones that are not UTF-8.
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(::mkdir((folder + "/inner").constData(), 0755) == 0);
        // QDir cannot name what is not UTF-8: the folder goes by its bytes.
        const auto removed = qScopeGuard([&] { RemoveTree(parent); });

        TShellTreeView tree;
        tree.Populate();
        // The node is looked up by its shown text, replacement character included, because that is
        // the name the tree gives it.
        QTreeWidgetItem* node = expandedTo(tree, QStringLiteral("Домашняя папка/bytes/") + shown);
        QVERIFY(node);
        QCOMPARE(node->text(0), shown);
        QCOMPARE(TShellTreeView::PathBytes(node), folder);
        tree.setCurrentItem(node);
        QCOMPARE(tree.PathBytes(), folder);
        // The text path ends in the shown name, so for "caf\xe9" it holds U+FFFD and cannot be
        // turned back into the folder's bytes. PathBytes can reach the folder where Path cannot.
        QCOMPARE(tree.Path(), QFile::decodeName(parent) + u'/' + shown);
        // Its own folders are read through the bytes of its path.
        node->setExpanded(true);
        QCOMPARE(childNames(node), QStringList{QStringLiteral("inner")});
        QCOMPARE(TShellTreeView::PathBytes(node->child(0)), folder + "/inner");
    }

    void computerHoldsTheRoot()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* computer = ChildNamed(tree.topLevelItem(0), QStringLiteral("Компьютер"));
        computer->setExpanded(true);
        // A lower bound, as the test fixes just the first child and leaves room for others after
        // it.
        QVERIFY(computer->childCount() >= 1);
        QCOMPARE(TShellTreeView::Path(computer->child(0)), QStringLiteral("/"));
    }

    void childrenReadOnceOnFirstExpansion()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* beta = ChildNamed(tree.topLevelItem(0), QStringLiteral("beta"));
        QCOMPARE(beta->childCount(), 0);
        // The expand button shows although there are no children yet; without it a user could not
        // trigger the first reading.
        QCOMPARE(beta->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        beta->setExpanded(true);
        QCOMPARE(childNames(beta), QStringList{QStringLiteral("inner")});

        // Nothing watches the disk: a folder made later does not show.
        QVERIFY(QDir(desktop()).mkpath(QStringLiteral("beta/later")));
        // The second expansion finds the node already read and keeps its list, so the new folder
        // stays out.
        beta->setExpanded(false);
        beta->setExpanded(true);
        QCOMPARE(childNames(beta), QStringList{QStringLiteral("inner")});
        QVERIFY(QDir(desktop()).rmdir(QStringLiteral("beta/later")));
    }

    void f5ReadsTheSelectedNodeAgain_data()
    {
        QTest::addColumn<QString>("node");
        // An empty name stands for the Desktop node itself.
        QTest::newRow("the Desktop: its own three nodes stay, its folders are read again") << QString();
        QTest::newRow("a folder below it, selected inside") << QStringLiteral("beta");
    }

    // F5 reads the selected node's folders again: one made on the disk meanwhile shows, one
    // removed goes; a folder found empty no longer shows an expand button.
    void f5ReadsTheSelectedNodeAgain()
    {
        QFETCH(QString, node);
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* item = node.isEmpty() ? tree.topLevelItem(0) : expandedTo(tree, node);
        QVERIFY(item);
        item->setExpanded(true);
        const QString folder = node.isEmpty() ? desktop() : desktop() + u'/' + node;
        const QStringList before = childNames(item);
        QVERIFY(QDir(folder).mkpath(QStringLiteral("made-later")));
        // A failed check returns from the test at once, and the guard then clears the folder away
        // for the next row. On success the folder is already gone by then, and this second rmdir
        // changes nothing.
        const auto removed = qScopeGuard([&] { QDir(folder).rmdir(QStringLiteral("made-later")); });
        tree.setCurrentItem(item);
        QCOMPARE(childNames(item), before);
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        QTest::keyClick(&tree, Qt::Key_F5);
        // Polls while events are processed, so the reading may finish some time after the key
        // press has returned.
        QTRY_VERIFY(childNames(item).contains(QStringLiteral("made-later")));
        // Exactly one more, so the reading must replace the old children and not add to them: beta
        // goes from one child to two, the Desktop from eight to nine.
        QCOMPARE(childNames(item).size(), before.size() + 1);
        QVERIFY(item->isExpanded());
        // The selection stayed on the node.
        QCOMPARE(tree.currentItem(), item);
        QCOMPARE(changes.count(), 0);
        if (node.isEmpty()) {
            QCOMPARE(childNames(item).mid(0, 3),
                     (QStringList{QStringLiteral("Домашняя папка"), QStringLiteral("Компьютер"),
                                  QStringLiteral("Корзина")}));
        }

        QVERIFY(QDir(folder).rmdir(QStringLiteral("made-later")));
        QTest::keyClick(&tree, Qt::Key_F5);
        QTRY_COMPARE(childNames(item), before);
    }

    void emptyFolderLosesItsExpandButton()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* alpha = ChildNamed(tree.topLevelItem(0), QStringLiteral("Alpha"));
        alpha->setExpanded(true);
        QCOMPARE(alpha->childCount(), 0);
        // The disk has been read by now and the folder found empty, so there is nothing left for
        // an expand button to open.
        QCOMPARE(alpha->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    }

    void rightClickNeitherSelectsNorChanges()
    {
        TShellTreeView tree;
        tree.resize(300, 300);
        tree.show();
        tree.Populate();
        QTreeWidgetItem* alpha = ChildNamed(tree.topLevelItem(0), QStringLiteral("Alpha"));
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        const QPoint at = tree.visualItemRect(alpha).center();
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
        // A left click on the very same point selects Alpha, which proves that the right click
        // before it did not simply miss the row.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.currentItem(), alpha);
    }

    // At its size in the main window the tree shows every name whole, scrolling sideways when a
    // row is wider than the tree, as the shell's tree does.
    void namesNeverElided_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("scrollsSideways");
        QTest::newRow("a long name") << "Домашняя папка/" + kLongName << true;
        // The last folder is ten levels below the Desktop. At 19 pixels a level its row starts 190
        // pixels in, already past the 177 pixels of the tree, however short its name is.
        QTest::newRow("a short name deep down") << "Домашняя папка/" + kDeepPath << true;
        QTest::newRow("the Desktop alone, collapsed: every row fits") << "" << false;
    }
    void namesNeverElided()
    {
        QFETCH(QString, shown);
        QFETCH(bool, scrollsSideways);
        TShellTreeView tree;
        tree.resize(177, 177);
        tree.show();
        tree.Populate();
        QTreeWidgetItem* target = tree.topLevelItem(0);
        if (shown.isEmpty())
            target->setExpanded(false);
        else
            target = expandedTo(tree, shown);
        QVERIFY(target);
        tree.scrollToItem(target);
        QCoreApplication::processEvents(); // the tree lays out its rows

        const QFontMetrics metrics(tree.font());
        for (const QTreeWidgetItem* row : shownRows(tree)) {
            // The least a row needs, its icon and the full text without any padding; a narrower
            // row would have to cut the name.
            const int needed = tree.iconSize().width() + metrics.horizontalAdvance(row->text(0));
            QVERIFY2(tree.visualItemRect(row).width() >= needed, qPrintable(row->text(0)));
        }
        QCOMPARE(tree.horizontalScrollBar()->isVisible(), scrollsSideways);
        // Scrolled to its right end, the widest row shows its end.
        tree.horizontalScrollBar()->setValue(tree.horizontalScrollBar()->maximum());
        // right() is the last pixel inside a rectangle, so a row that ends flush with a view 160
        // wide gives 159. The two checks together accept 159 or 160; when nothing scrolls, just
        // the upper limit applies.
        QVERIFY(tree.visualItemRect(target).right() < tree.viewport()->width() + 1);
        QVERIFY(tree.visualItemRect(target).right() >= tree.viewport()->width() - 1 || !scrollsSideways);
        QCOMPARE(tree.textElideMode(), Qt::ElideNone);
    }

    // A row that is selected comes into view sideways too, its icon and name whole where they fit,
    // rather than the tree jumping back to its left edge.
    void theSelectedRowComesIntoView_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("clicked after scrolling to it") << "click";
        QTest::newRow("reached with the arrow keys") << "keys";
    }
    void theSelectedRowComesIntoView()
    {
        QFETCH(QString, how);
        TShellTreeView tree;
        tree.resize(177, 177);
        tree.show();
        tree.Populate();
        QTreeWidgetItem* deepest = expandedTo(tree, "Домашняя папка/" + kDeepPath);
        QVERIFY(deepest);
        QTreeWidgetItem* above = deepest->parent();
        QCoreApplication::processEvents();
        QScrollBar* sideways = tree.horizontalScrollBar();
        // Without room to scroll sideways, the checks below would say nothing about the row being
        // brought into view.
        QVERIFY(sideways->maximum() > 0);

        if (how == QStringLiteral("click")) {
            tree.scrollToItem(deepest);
            // Its icon 10 pixels from the tree's left edge.
            sideways->setValue(sideways->value() + tree.visualItemRect(deepest).left() - 10);
            // The rectangle is read again, since scrolling moved the row in view coordinates. The
            // point lies a little inside the row's top left corner, on its icon.
            const QPoint at = tree.visualItemRect(deepest).topLeft() + QPoint(4, 4);
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        } else {
            tree.setFocus();
            tree.setCurrentItem(tree.topLevelItem(0));
            // The bar goes to the left edge while the Desktop is selected, so the deep rows have
            // to be brought into view from there.
            sideways->setValue(0);
            tree.setCurrentItem(above);
            // The parent is expanded and the deepest folder is the row right below it, so one Down
            // key reaches it.
            QTest::keyClick(tree.viewport(), Qt::Key_Down);
        }
        QCOMPARE(tree.currentItem(), deepest);
        const QRect row = tree.visualItemRect(deepest);
        const int width =
            tree.iconSize().width() + QFontMetrics(tree.font()).horizontalAdvance(deepest->text(0));
        // The icon and name have to lie inside the view from end to end; padding after the name
        // may be cut off.
        QVERIFY2(row.left() >= 0 && row.left() + width <= tree.viewport()->width(),
                 qPrintable(QStringLiteral("row from %1, %2 wide, in a view %3 wide")
                                .arg(row.left())
                                .arg(width)
                                .arg(tree.viewport()->width())));
    }

    void collapsingTheSelectionsParentSelectsIt()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* beta = ChildNamed(tree.topLevelItem(0), QStringLiteral("beta"));
        beta->setExpanded(true);
        // The selected node is a child of the one about to collapse, so the collapse would leave
        // the selection on a hidden row.
        tree.setCurrentItem(beta->child(0));
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        beta->setExpanded(false);
        // Moving the selection up to beta is a real change of folder and is reported once, not
        // once for the collapse and once for the selection.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.currentItem(), beta);
        QCOMPARE(tree.Path(), desktop() + QStringLiteral("/beta"));
    }
};

QTEST_MAIN(TestShellTreeView)
#include "test_shelltreeview.moc"
