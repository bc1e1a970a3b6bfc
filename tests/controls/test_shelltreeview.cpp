#include "TShellTreeView.h"

#include "TestHome.h"
#include "WidgetEvents.h"
#include <QApplication>
#include <QDir>
#include <QSignalSpy>

#include <QTest>

// The tree from the Desktop down, on a home folder made for the test.
class TestShellTreeView : public QObject
{
    Q_OBJECT

    TestHome home;

    QString desktop() const { return home.desktop(); }

    static QStringList childNames(const QTreeWidgetItem* item)
    {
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
        QVERIFY(d.mkpath(QStringLiteral("Desktop/.hidden")));
        QVERIFY(d.mkpath(QStringLiteral("Desktop/folder10")));
        QVERIFY(d.mkpath(QStringLiteral("Desktop/folder9")));
        QFile file(home.filePath(QStringLiteral("Desktop/note.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(home.filePath(QStringLiteral("Desktop/beta")),
                            home.filePath(QStringLiteral("Desktop/link-to-beta"))));
    }

    void desktopNodeSelectedAtStart()
    {
        TShellTreeView tree;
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
        QCOMPARE(childNames(tree.topLevelItem(0)),
                 (QStringList{QStringLiteral("Домашняя папка"), QStringLiteral("Компьютер"),
                              QStringLiteral("Корзина"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                              QStringLiteral("folder9"), QStringLiteral("folder10"),
                              QStringLiteral("link-to-beta")}));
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
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        tree.setCurrentItem(node);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.Path(), name);
    }

    void computerHoldsTheRoot()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* computer = ChildNamed(tree.topLevelItem(0), QStringLiteral("Компьютер"));
        computer->setExpanded(true);
        QVERIFY(computer->childCount() >= 1);
        QCOMPARE(TShellTreeView::Path(computer->child(0)), QStringLiteral("/"));
    }

    void childrenReadOnceOnFirstExpansion()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* beta = ChildNamed(tree.topLevelItem(0), QStringLiteral("beta"));
        QCOMPARE(beta->childCount(), 0);
        QCOMPARE(beta->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        beta->setExpanded(true);
        QCOMPARE(childNames(beta), QStringList{QStringLiteral("inner")});

        // Nothing watches the disk: a folder made later does not show.
        QVERIFY(QDir(desktop()).mkpath(QStringLiteral("beta/later")));
        beta->setExpanded(false);
        beta->setExpanded(true);
        QCOMPARE(childNames(beta), QStringList{QStringLiteral("inner")});
        QVERIFY(QDir(desktop()).rmdir(QStringLiteral("beta/later")));
    }

    void emptyFolderLosesItsExpandButton()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* alpha = ChildNamed(tree.topLevelItem(0), QStringLiteral("Alpha"));
        alpha->setExpanded(true);
        QCOMPARE(alpha->childCount(), 0);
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
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.currentItem(), alpha);
    }

    void collapsingTheSelectionsParentSelectsIt()
    {
        TShellTreeView tree;
        tree.Populate();
        QTreeWidgetItem* beta = ChildNamed(tree.topLevelItem(0), QStringLiteral("beta"));
        beta->setExpanded(true);
        tree.setCurrentItem(beta->child(0));
        QSignalSpy changes(&tree, &TShellTreeView::Change);
        beta->setExpanded(false);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tree.currentItem(), beta);
        QCOMPARE(tree.Path(), desktop() + QStringLiteral("/beta"));
    }
};

QTEST_MAIN(TestShellTreeView)
#include "test_shelltreeview.moc"
