#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "Meddle.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "WindowFixture.h"

#include "WidgetEvents.h"
#include <QLineEdit>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Selects a node with the mouse, so that an error of the change goes where a user's click sends it.
void Click(TShellTreeView* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

} // namespace

// Errors that escape a handler of the main window go to the default error handler, which shows
// them and lets the program carry on. Here the list's folder disappears under the window, so that
// the list's reading fails inside the handlers of ВЫПОЛНИТЬ, of the mask and of the tree.
class TestDefaultErrorHandler : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;

private slots:
    void initTestCase() { fixture = std::make_unique<WindowFixture>(); }
    void init() { fixture->record(); }

    void executeOnAGoneFolder_data();
    void executeOnAGoneFolder();
    void maskChangeOnAGoneFolder();
    void treeChangeOnAGoneFolder();
};

void TestDefaultErrorHandler::executeOnAGoneFolder_data()
{
    QTest::addColumn<Meddle>("meddle");
    QTest::newRow("the list's folder renamed") << Meddle::MoveFolder;
    QTest::newRow("the list's folder removed") << Meddle::RemoveFolder;
}

// The batch's failures are told first; then the re-read fails, and its error is shown by the
// default error handler.
void TestDefaultErrorHandler::executeOnAGoneFolder()
{
    QFETCH(Meddle, meddle);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray folder = root + "/list";
    QVERIFY(MakeFolder(folder));
    const QByteArrayList files{"a.txt", "b.txt"};
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, "list/" + name);
    auto form = fixture->shownForm(folder);
    form->LabeledEdit1->setText(QStringLiteral("n"));
    QVERIFY(ApplyMeddle(meddle, folder, {}));
    const FolderSnapshot before = FolderSnapshot::Take(root);

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    QVERIFY2(before.lossesAfter(FolderSnapshot::Take(root), "list", {}).isEmpty(), "files changed");
    QCOMPARE(ToldMessages(fixture->messages()),
             (QStringList{"warning: " +
                              FailureText(2, 2, {"«a.txt»: нет такой папки", "«b.txt»: нет такой папки"}),
                          "critical: " + FolderGoneText(folder)}));
    QVERIFY(ShownNames(form->FileListBox1).isEmpty());
    QVERIFY(!form->LbSpeedButton1->isDown());

    // The window carries on: with the folder back, the next ВЫПОЛНИТЬ reads it again.
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/c.txt", "c");
    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"c.txt"});
    QCOMPARE(fixture->messages().shown.size(), 2);
}

// Every keystroke in the mask reads the folder: each one's error is shown, and the field goes on
// taking keys.
void TestDefaultErrorHandler::maskChangeOnAGoneFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/list";
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/a.txt", "a");
    auto form = fixture->shownForm(folder);
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"a.txt"});
    QVERIFY(RemoveTree(folder));

    form->MaskEdit1->setFocus();
    form->MaskEdit1->end(false);
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("xy"));

    QCOMPARE(form->MaskEdit1->text(), QStringLiteral("*.*xy"));
    QCOMPARE(form->Files()->mask(), QStringLiteral("*.*xy"));
    QCOMPARE(ToldMessages(fixture->messages()),
             (QStringList{"critical: " + FolderGoneText(folder), "critical: " + FolderGoneText(folder)}));
    QVERIFY(ShownNames(form->FileListBox1).isEmpty());

    // With the folder back, the next keystrokes read it as usual and nothing more is told.
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/b.txt", "b");
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QCOMPARE(form->MaskEdit1->text(), QStringLiteral("*.*"));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"b.txt"});
    QCOMPARE(fixture->messages().shown.size(), 2);
}

// A tree change to a folder that cannot be entered leaves the list on its folder, read again;
// when that folder has gone too, the reading's error is shown. A folder that can be entered
// brings the list back.
void TestDefaultErrorHandler::treeChangeOnAGoneFolder()
{
    const QByteArray desktop = fixture->desktop();
    for (const char* name : {"/here", "/there", "/elsewhere"})
        QVERIFY(MakeFolder(desktop + name));
    WriteFile(desktop + "/here/h.txt", "h");
    WriteFile(desktop + "/there/t.txt", "t");
    auto form = fixture->shownForm();
    QTreeWidgetItem* top = form->ShellTreeView1->topLevelItem(0);
    QTreeWidgetItem* here = ChildNamed(top, QStringLiteral("here"));
    QTreeWidgetItem* there = ChildNamed(top, QStringLiteral("there"));
    QTreeWidgetItem* elsewhere = ChildNamed(top, QStringLiteral("elsewhere"));
    QVERIFY(here && there && elsewhere);
    Click(form->ShellTreeView1, here);
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"h.txt"});
    QVERIFY(RemoveTree(desktop + "/here"));
    QVERIFY(RemoveTree(desktop + "/elsewhere"));

    Click(form->ShellTreeView1, elsewhere);
    QCOMPARE(ToldMessages(fixture->messages()),
             QStringList{"critical: " + FolderGoneText(desktop + "/here")});
    QVERIFY(ShownNames(form->FileListBox1).isEmpty());
    QCOMPARE(form->ShellTreeView1->currentItem(), elsewhere);

    Click(form->ShellTreeView1, there);
    QCOMPARE(form->ShellTreeView1->currentItem(), there);
    QCOMPARE(form->Files()->folder(), QFile::decodeName(desktop + "/there"));
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"t.txt"});
    QCOMPARE(fixture->messages().shown.size(), 1);
    QVERIFY(RemoveTree(desktop + "/there"));
}

KVILTON_APPLICATION_TEST_MAIN(TestDefaultErrorHandler)

#include "test_defaulterrorhandler.moc"
