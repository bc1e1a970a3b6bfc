#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "TFileListBox.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "Unit1.h"
#include "WindowFixture.h"

#include "WidgetEvents.h"
#include <QDir>
#include <QTemporaryDir>

#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

// Not tested here: a mount point that hangs (a dead network share), which no test can make
// without hanging itself. What such a mount holds up follows from what each part reads:
// - the file list reads only its own folder, with the entry types the directory read returns,
//   and looks further only at an entry that is a link (its target may lie on the hung mount);
//   selecting a folder on the hung mount waits once, as long as the system makes the open wait;
// - a tree node, when first expanded, reads its folder the same way: a hung mount point directly
//   inside it is a folder by the directory read's type and is not looked at; only a link whose
//   target lies on the hung mount holds that expansion up;
// - expanding "Компьютер" reads the kernel's mount table and udev's labels and asks no mounted
//   volume anything, so a hung one holds up only the expansion of its own node.
// Nothing is read in the background: no watching, no refresh.

namespace {

int Depth(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (; item->parent(); item = item->parent())
        ++depth;
    return depth;
}

int CountItems(const QTreeWidgetItem* item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += CountItems(item->child(i));
    return count;
}

} // namespace

// The folder tree and the file list when folders are locked, gone or loop back on themselves:
// nothing is reported where a folder simply cannot be entered, the list stays where it was, and
// the window stays usable.
class TestTreeFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;

    QByteArray desktop() const { return fixture->desktop(); }
    std::unique_ptr<TForm1> shownForm() const { return fixture->shownForm(); }

    QTreeWidgetItem* desktopNode(TForm1& form) { return form.ShellTreeView1->topLevelItem(0); }

    // Selects a node with the mouse, so that an error of the change goes the way a user's click
    // sends it: to the default error handler.
    static void click(TShellTreeView* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

private slots:
    void initTestCase()
    {
        fixture = std::make_unique<WindowFixture>();
        WriteFile(desktop() + "/on-desktop.txt", "on the desktop");
    }
    void init() { fixture->record(); }

    void folderWithoutReadPermission_data();
    void folderWithoutReadPermission();
    void folderRemovedAfterExpansion();
    void linkLoopGoesOneLevelPerExpansion();
    void linkToItselfIsAFileOfTheList();
};

// Root ignores permissions: the clicks run in a child process as `nobody`.
void TestTreeFaults::folderWithoutReadPermission_data()
{
    QTest::addColumn<unsigned>("mode");
    QTest::newRow("neither read nor enter") << 0700u;
    QTest::newRow("enter but not read") << 0711u;
}

void TestTreeFaults::folderWithoutReadPermission()
{
    QFETCH(unsigned, mode);
    if (!fixture->nobodyWhyNot().isEmpty())
        QSKIP(qPrintable(fixture->nobodyWhyNot()));
    const QByteArray locked = desktop() + "/locked";
    QVERIFY(MakeFolder(locked));
    QVERIFY(MakeFolder(locked + "/inner"));
    WriteFile(locked + "/secret.txt", "secret");
    QVERIFY(ChangeMode(locked, mode));
    auto form = shownForm();
    QTreeWidgetItem* node = ChildNamed(desktopNode(*form), QStringLiteral("locked"));
    QVERIFY(node);
    const FolderSnapshot before = FolderSnapshot::Take(desktop());

    const std::optional<QByteArray> childSaw = RunAsNobody([&] {
        click(form->ShellTreeView1, node);
        QStringList saw{form->Files()->folder(), ShownNames(form->FileListBox1).join(u','),
                        QString::number(node->childCount())};
        node->setExpanded(true);
        saw << QString::number(node->childCount())
            << QString::number(node->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicator);
        for (const MessageRecord& m : fixture->messages().shown)
            saw << m.kind + u':' + m.text;
        return saw.join(u'\n').toUtf8();
    });

    QVERIFY(childSaw);
    // The list stays on the desktop folder, read again; nothing is told; the locked folder shows
    // no children and loses its expand button.
    QCOMPARE(QString::fromUtf8(*childSaw).split(u'\n'),
             (QStringList{QFile::decodeName(desktop()), QStringLiteral("on-desktop.txt"), "0", "0", "1"}));
    QCOMPARE(FolderSnapshot::Take(desktop()).files(), before.files());
    QVERIFY(RemoveTree(locked));
}

void TestTreeFaults::folderRemovedAfterExpansion()
{
    const QByteArray gone = desktop() + "/gone";
    QVERIFY(MakeFolder(gone));
    QVERIFY(MakeFolder(gone + "/inner"));
    QVERIFY(MakeFolder(gone + "/inner/deeper"));
    auto form = shownForm();
    QTreeWidgetItem* node = ChildNamed(desktopNode(*form), QStringLiteral("gone"));
    QVERIFY(node);
    node->setExpanded(true);
    QTreeWidgetItem* inner = ChildNamed(node, QStringLiteral("inner"));
    QVERIFY(inner);
    QVERIFY(RemoveTree(gone));

    click(form->ShellTreeView1, inner);
    QCOMPARE(form->ShellTreeView1->currentItem(), inner);
    QCOMPARE(form->Files()->folder(), QFile::decodeName(desktop()));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"on-desktop.txt"});

    inner->setExpanded(true);
    QCOMPARE(inner->childCount(), 0);
    QCOMPARE(inner->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    click(form->ShellTreeView1, node);
    QCOMPARE(form->Files()->folder(), QFile::decodeName(desktop()));
    QVERIFY(fixture->messages().shown.isEmpty());

    // The window goes on: ВЫПОЛНИТЬ renames the desktop folder's file as usual.
    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"1.txt"});
    QCOMPARE(ReadFile(desktop() + "/1.txt"), QByteArray("on the desktop"));
    QCOMPARE(::rename((desktop() + "/1.txt").constData(), (desktop() + "/on-desktop.txt").constData()), 0);
    QVERIFY(fixture->messages().shown.isEmpty());
}

// A link to its own folder: every expansion shows one more level, and nothing expands by itself.
// The list does not show the link (it leads to a folder), and entering it lands in the real folder.
void TestTreeFaults::linkLoopGoesOneLevelPerExpansion()
{
    const QByteArray loop = desktop() + "/loop";
    QVERIFY(MakeFolder(loop));
    WriteFile(loop + "/f.txt", "f");
    QCOMPARE(::symlink(".", (loop + "/self").constData()), 0);
    auto form = shownForm();
    QTreeWidgetItem* node = ChildNamed(desktopNode(*form), QStringLiteral("loop"));
    QVERIFY(node);
    const int itemsBefore = CountItems(desktopNode(*form));

    QTreeWidgetItem* deepest = node;
    for (int expansion = 1; expansion <= 4; ++expansion) {
        deepest->setExpanded(true);
        QCOMPARE(deepest->childCount(), 1);
        deepest = deepest->child(0);
        QCOMPARE(deepest->text(0), QStringLiteral("self"));
        QCOMPARE(deepest->childCount(), 0); // read only when it is expanded itself
        QCOMPARE(CountItems(desktopNode(*form)), itemsBefore + expansion);
    }
    QCOMPARE(Depth(deepest), 5);
    QCOMPARE(TShellTreeView::Path(deepest), QFile::decodeName(loop + "/self/self/self/self"));

    click(form->ShellTreeView1, deepest);
    QCOMPARE(form->Files()->folder(), QFile::decodeName(loop));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"f.txt"});
    QVERIFY(fixture->messages().shown.isEmpty());
    QVERIFY(RemoveTree(loop));
}

// A link that leads to itself leads to no folder: the list shows it as a file, and ВЫПОЛНИТЬ
// renames the link alone.
void TestTreeFaults::linkToItselfIsAFileOfTheList()
{
    const QByteArray folder = desktop() + "/knotted";
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/a.txt", "a");
    QCOMPARE(::symlink("knot", (folder + "/knot").constData()), 0);
    auto form = shownForm();
    QTreeWidgetItem* node = ChildNamed(desktopNode(*form), QStringLiteral("knotted"));
    QVERIFY(node);
    node->setExpanded(true);
    QCOMPARE(node->childCount(), 0);
    click(form->ShellTreeView1, node);
    QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"a.txt", "knot"}));
    const FolderSnapshot before = FolderSnapshot::Take(folder);

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"1.txt", "2"}));
    RenameResult a, knot;
    a.oldName = "a.txt";
    a.newName = "1.txt";
    a.renamed = true;
    knot.oldName = "knot";
    knot.newName = "2";
    knot.renamed = true;
    const QString losses = before.lossesAfter(FolderSnapshot::Take(folder), {}, {a, knot});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    QCOMPARE(FolderSnapshot::Take(folder).contentAt("2"), QByteArray("link to knot"));
    QVERIFY(fixture->messages().shown.isEmpty());
    QVERIFY(RemoveTree(folder));
}

KVILTON_APPLICATION_TEST_MAIN(TestTreeFaults)

#include "test_treefaults.moc"
