/*
 * Drives the main window with synthetic mouse, key, menu, drag and accessibility events and checks
 * the outcome in the files on disk, in the widgets and in recorded messages and help requests. One
 * fixture object keeps a single home folder for the whole run and takes a new set of recorders
 * before each test and each data row. A typical test fills a temporary folder, shows a form,
 * points its list there with takePath, acts and compares. After a batch or an undo with work to
 * do, BatchTold has to hold before names, contents or messages are read.
 */
#include "Accessibility.h"
#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "FileList.h"
#include "HelpViewer.h"
#include "HelpWindow.h"
#include "Platform.h"
#include "Recorders.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit4.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

// With no content given, the file's own name becomes its content, so a renamed file still tells
// which one it was: a 2.txt that holds "c.txt" began as c.txt. An empty content counts as none
// given. When the file cannot be opened the failure is recorded, but only this helper returns; the
// calling test goes on.
void touch(const QString& path, const QByteArray& content = {})
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content.isEmpty() ? QFile::encodeName(QFileInfo(path).fileName()) : content);
}

// Tells windows apart by their class through qobject_cast, so a second copy of a window that
// should exist once raises the count. Hidden windows of that class are left out.
template <typename Window> QList<Window*> ShownTopLevels()
{
    QList<Window*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible())
            shown << window;
    }
    return shown;
}

// Hidden files are included, so a leftover with a leading dot would spoil a comparison instead of
// passing unseen; subfolders are left out. The sort goes by character codes, upper case before
// lower, and expected lists have to be written in that order.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

// The main window, headless, on a home folder made for the test.
class TestUnit1 : public QObject
{
    Q_OBJECT

    TestHome home;
    // Filled by init() before each test runs, so a test may use it without a null check.
    std::unique_ptr<Recorders> recorders;

    QString desktop() const { return home.desktop(); }

    // The caller owns the form, which goes away with the test's scope. Making the window active
    // matters: Qt gives keyboard focus only inside the active window, and without it hasFocus()
    // and focusWidget() would not answer as the tests expect.
    std::unique_ptr<TForm1> shownForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }

private slots:
    // Runs once, before the first test. The desktop folder gets one file and one subfolder; tests
    // that start on it expect exactly on-desktop.txt in the list, so they also show that a folder
    // is not listed as a file. No test may leave anything more there, since the folder is shared
    // by all of them.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(QDir(desktop()).mkpath(QStringLiteral("sub")));
        touch(desktop() + QStringLiteral("/on-desktop.txt"));
    }

    // The new set is built before the assignment destroys the previous one. Tests can therefore
    // compare absolute counts, such as one message or one request, without subtracting what
    // earlier tests caused.
    void init() { recorders = std::make_unique<Recorders>(); }

    // One row for each control: its name, its place as x, y, width, height within its parent, and
    // its text. The tree and the list have an empty text because the test reads none from them.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label3") << "Label3" << QRect(24, 17, 42, 13) << "Папка:";
        QTest::newRow("ShellTreeView1") << "ShellTreeView1" << QRect(21, 32, 177, 177) << "";
        QTest::newRow("Label4") << "Label4" << QRect(24, 210, 47, 13) << "Файлы:";
        QTest::newRow("FileListBox1") << "FileListBox1" << QRect(21, 224, 177, 129) << "";
        QTest::newRow("Label5") << "Label5" << QRect(24, 356, 43, 13) << "Маска:";
        QTest::newRow("MaskEdit1") << "MaskEdit1" << QRect(21, 370, 177, 21) << "*.*";
        QTest::newRow("LabeledEdit1") << "LabeledEdit1" << QRect(224, 32, 169, 21) << "";
        QTest::newRow("LabeledEdit2") << "LabeledEdit2" << QRect(224, 80, 169, 21) << "";
        QTest::newRow("Label1") << "Label1" << QRect(224, 112, 108, 13) << "Количество цифр:";
        QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(224, 128, 57, 22) << "1";
        QTest::newRow("LbSpeedButton1") << "LbSpeedButton1" << QRect(248, 176, 129, 23) << "ВЫПОЛНИТЬ";
        QTest::newRow("LbSpeedButton2") << "LbSpeedButton2" << QRect(248, 208, 129, 23) << "ПОМОЩЬ";
        QTest::newRow("LbSpeedButton3") << "LbSpeedButton3" << QRect(248, 240, 129, 23) << "О ПРОГРАММЕ";
        QTest::newRow("LbSpeedButton4") << "LbSpeedButton4" << QRect(248, 272, 129, 23) << "ВЫХОД";
        QTest::newRow("FourthHintPanel1")
            << "FourthHintPanel1" << QRect(232, 320, 171, 33) << "Для получения справки нажмите \"ПОМОЩЬ\"";
    }
    // Looks the control up by the row's name, then reads its text through whichever class it turns
    // out to be. The form is never shown, so the places checked are those set by its construction.
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        TForm1 form;
        const QHash<QString, QWidget*> widgets{
            {"Label3", form.Label3},
            {"ShellTreeView1", form.ShellTreeView1},
            {"Label4", form.Label4},
            {"FileListBox1", form.FileListBox1},
            {"Label5", form.Label5},
            {"MaskEdit1", form.MaskEdit1},
            {"LabeledEdit1", form.LabeledEdit1},
            {"LabeledEdit2", form.LabeledEdit2},
            {"Label1", form.Label1},
            {"SpinEdit1", form.SpinEdit1},
            {"LbSpeedButton1", form.LbSpeedButton1},
            {"LbSpeedButton2", form.LbSpeedButton2},
            {"LbSpeedButton3", form.LbSpeedButton3},
            {"LbSpeedButton4", form.LbSpeedButton4},
            {"FourthHintPanel1", form.FourthHintPanel1},
        };
        QWidget* w = widgets.value(name);
        // value() gives a null pointer for a name that is not in the table, so a misspelt row
        // fails here rather than crashing on the next line.
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        // Stays empty when none of the casts below fits, which is what the rows for the tree and
        // the list expect.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(w))
            shown = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            shown = edit->text();
        else if (auto* button = qobject_cast<TLbSpeedButton*>(w))
            shown = button->caption();
        else if (auto* hint = qobject_cast<TFourthHintPanel*>(w))
            shown = hint->text();
        QCOMPARE(shown, text);
    }

    void windowFrameAndSize()
    {
        TForm1 form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Квилтон"));
        QCOMPARE(form.size(), QSize(419, 421));
        // Equal minimum and maximum sizes are what keep the user from resizing the window; the
        // flags checked next only concern its title bar buttons.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form.palette().color(QPalette::Window), QColor(255, 153, 0));
        QCOMPARE(form.LabeledEdit1->EditLabel()->text(), QStringLiteral("Добавить в начало:"));
        QCOMPARE(form.LabeledEdit2->EditLabel()->text(), QStringLiteral("Добавить в конец:"));
        // QRect::bottom() is the last row inside the rectangle, hence the 1; the 3 is the gap
        // between label and field. With the field's top at 32 the label has to end on row 28: 28 +
        // 1 + 3 = 32.
        QCOMPARE(form.LabeledEdit1->EditLabel()->geometry().bottom() + 1 + 3, 32);
        QCOMPARE(form.SpinEdit1->minValue(), 1);
        QCOMPARE(form.SpinEdit1->maxValue(), 1000000000);
    }

    // Walks the whole ring of Tab stops. The first control stands again at the end of the list, so
    // the last step checks that the focus comes round and that no further control lies in between.
    void tabOrder()
    {
        auto form = shownForm();
        const QList<QWidget*> expected{form->FileListBox1, form->MaskEdit1, form->LabeledEdit1,
                                       form->LabeledEdit2, form->SpinEdit1, form->ShellTreeView1,
                                       form->FileListBox1};
        form->FileListBox1->setFocus();
        // The focus has to have arrived before the first Tab, because the loop sends each key to
        // whatever widget holds it at that moment.
        QVERIFY(QTest::qWaitFor([&] { return form->FileListBox1->hasFocus(); }));
        // Starts at 1, since entry 0 was focused by hand. Each Tab goes to the widget the previous
        // one reached, so a wrong stop fails at its own step.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
        // Without a focus policy the buttons are neither Tab stops nor do they take the focus when
        // clicked. executeRenamesTheListedFiles relies on the second point when it expects the
        // focus to stay in the digits field.
        for (TLbSpeedButton* b :
             {form->LbSpeedButton1, form->LbSpeedButton2, form->LbSpeedButton3, form->LbSpeedButton4})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    // The form's first control in the tab order takes the focus when the window first shows.
    void focusStartsOnTheFileList()
    {
        auto form = shownForm();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->FileListBox1);
    }

    void listStartsOnTheDesktopFolder()
    {
        // The process is moved elsewhere first; otherwise the check of currentPath below could
        // pass just because an earlier form had already left it on the desktop folder.
        QDir::setCurrent(QDir::tempPath());
        auto form = shownForm();
        QCOMPARE(form->Files()->folder(), desktop());
        QCOMPARE(QDir::currentPath(), desktop());
        QCOMPARE(ShownNames(form->FileListBox1), QStringList{QStringLiteral("on-desktop.txt")});
    }

    void pathlessNodeLeavesTheListOnItsFolder()
    {
        auto form = shownForm();
        // A row is selected beforehand so that the -1 further down means something: with nothing
        // selected it would hold even if the list had not been read again.
        form->FileListBox1->setCurrentIndex(form->FileListBox1->model()->index(0, 0));
        QCOMPARE(form->Files()->currentIndex(), 0);
        // This node stands for no folder, and Path() gives its caption instead. The list has to
        // keep the folder it had rather than try to open one of that name.
        form->ShellTreeView1->setCurrentItem(
            ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Корзина")));
        QCOMPARE(form->ShellTreeView1->Path(), QStringLiteral("Корзина"));
        QCOMPARE(form->Files()->folder(), desktop());
        QCOMPARE(form->Files()->currentIndex(), -1); // read again: the selection is gone
        QCOMPARE(ShownNames(form->FileListBox1), QStringList{QStringLiteral("on-desktop.txt")});
    }

    // A folder whose name is not UTF-8 is opened from the tree by its bytes: its files are listed
    // and renamed, one of them also named with bytes that are not UTF-8.
    void treeOpensAFolderNamedWithBytesThatAreNotUtf8()
    {
        // The local name hides the member, hence this->home. From here on paths are kept as bytes,
        // because a QString could not carry the folder's name unchanged.
        const QByteArray home = QFile::encodeName(this->home.path());
        const QByteArray folder = home + "/caf\xe9 \xff";
        QVERIFY(MakeFolder(folder));
        // The home folder is shared by all tests, so this one has to be removed even when a check
        // returns early. Declared before the form, the guard runs after the form is gone.
        const auto removed = qScopeGuard([&] { RemoveTree(folder); });
        WriteFile(folder + "/b.txt", "b");
        WriteFile(folder + "/a\xe9.txt", "a");
        // The literal is split because a hex escape takes every hex digit that follows: written in
        // one piece, the c of "c.txt" would be read as part of \xbf. The three bytes are U+FEFF in
        // UTF-8, an invisible character that has to survive in the listed name.
        WriteFile(folder + "/\xef\xbb\xbf"
                           "c.txt",
                  "c");
        auto form = shownForm();

        QTreeWidgetItem* homeNode =
            ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Домашняя папка"));
        QVERIFY(homeNode);
        homeNode->setExpanded(true);
        QTreeWidgetItem* node = ChildNamed(homeNode, QStringLiteral("caf\uFFFD \uFFFD"));
        QVERIFY(node);
        form->ShellTreeView1->setCurrentItem(node);

        QCOMPARE(form->ShellTreeView1->PathBytes(), folder);
        QCOMPARE(form->Files()->folderBytes(), folder);
        QCOMPARE(ShownNames(form->FileListBox1),
                 (QStringList{QStringLiteral("a\uFFFD.txt"), QStringLiteral("b.txt"),
                              QStringLiteral("\uFEFFc.txt")}));
        form->LabeledEdit1->setText(QStringLiteral("n"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        // With the digit count left at 1, the prefix "n" gives n1.txt to n3.txt in the order of
        // the list. The contents read next prove which file got which number: "a" in n1.txt shows
        // that the file with the undecodable name was really renamed and not skipped.
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt"}));
        QCOMPARE(ReadFile(folder + "/n1.txt"), QByteArray("a"));
        QCOMPARE(ReadFile(folder + "/n2.txt"), QByteArray("b"));
        QCOMPARE(ReadFile(folder + "/n3.txt"), QByteArray("c"));
        QVERIFY(recorders->messages->shown.isEmpty());
    }

    void prefixFilterTypedButNotPasted()
    {
        auto form = shownForm();
        form->LabeledEdit1->setFocus();
        QTest::keyClicks(form->LabeledEdit1, QStringLiteral("a\"+,;<=>[\\]|/b*?:"));
        QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("ab*?:"));
        QApplication::clipboard()->setText(QStringLiteral("+;|/"));
        // The cursor still stands at the end after the typing, so the pasted text is appended. All
        // four pasted characters are among those just refused from the keyboard.
        QTest::keySequence(form->LabeledEdit1, QKeySequence::Paste);
        QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("ab*?:+;|/"));
        // The suffix field takes every character.
        QTest::keyClicks(form->LabeledEdit2, QStringLiteral("+[x]"));
        QCOMPARE(form->LabeledEdit2->text(), QStringLiteral("+[x]"));
    }

    // "/" separates folders here as "\" does there: typed into the prefix it is refused like the
    // other eleven, pasted it goes in; the suffix takes it, for a subfolder.
    void prefixRefusesTheFolderSeparator_data()
    {
        // The first column is the text sent to the fields, the second what the prefix keeps of it
        // when typed. Only separators fall out: 15/12/2026_ becomes 15122026_.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("a folder's name before the slash") << "Фото/"
                                                          << "Фото";
        QTest::newRow("a date written with slashes") << "15/12/2026_"
                                                     << "15122026_";
        QTest::newRow("both separators") << "a\\b/c"
                                         << "abc";
    }
    // The same text goes in three ways: typed into the prefix, pasted into the prefix, typed into
    // the suffix. Only the first may lose characters. The field is cleared between the first two,
    // so the paste is compared on its own.
    void prefixRefusesTheFolderSeparator()
    {
        QFETCH(QString, typed);
        QFETCH(QString, prefix);
        auto form = shownForm();
        form->LabeledEdit1->setFocus();
        TypeText(form->LabeledEdit1, typed);
        QCOMPARE(form->LabeledEdit1->text(), prefix);

        form->LabeledEdit1->clear();
        QApplication::clipboard()->setText(typed);
        QTest::keySequence(form->LabeledEdit1, QKeySequence::Paste);
        QCOMPARE(form->LabeledEdit1->text(), typed);

        TypeText(form->LabeledEdit2, typed);
        QCOMPARE(form->LabeledEdit2->text(), typed);
    }

    // Checks both ways a mask can change, by keys and by setText, with no Enter or change of focus
    // needed in either. The list is compared at once after each change.
    void everyMaskChangeReadsTheFolder()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.TXT", "c.jpg", "d.png"})
            touch(dir.filePath(QLatin1String(name)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        QCOMPARE(ShownNames(form->FileListBox1).size(), 4);
        form->MaskEdit1->setFocus();
        form->MaskEdit1->selectAll();
        // The first key replaces the selected *.*, and each further key is a mask of its own that
        // is read in passing. Only the finished *.txt is compared; it also takes b.TXT, since case
        // does not count.
        QTest::keyClicks(form->MaskEdit1, QStringLiteral("*.txt"));
        QCOMPARE(form->Files()->mask(), QStringLiteral("*.txt"));
        QCOMPARE(ShownNames(form->FileListBox1),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT")}));
        // A semicolon separates masks, and a file is listed when one of them fits: c.jpg by the
        // first, d.png by the second.
        form->MaskEdit1->setText(QStringLiteral("*.jpg;*.png"));
        QCOMPARE(ShownNames(form->FileListBox1),
                 (QStringList{QStringLiteral("c.jpg"), QStringLiteral("d.png")}));
    }

    // Each case twice: clicked with the mouse, and pressed through the button's accessible
    // interface, as a screen reader, switch access or voice control presses it. Both are the same
    // click.
    void executeRenamesTheListedFiles_data()
    {
        // The digits column is text because it is put into the field as a user would leave it, out
        // of range included. An empty message means that no message may appear at all.
        QTest::addColumn<bool>("pressAction");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        // Each of the four cases is added once for each way of pressing, eight rows in all; the
        // way is part of the row's name, so a failure tells which one broke.
        for (const bool pressAction : {false, true}) {
            const char* way = pressAction ? "press action" : "mouse";
            // Number n, filled with zeros to the digit count, goes between prefix and suffix, and
            // the extension is kept: a.doc becomes img_ + 001 + .doc. The file c has no extension
            // and gets none.
            QTest::addRow("three files, three digits; %s", way)
                << pressAction << QStringList{"a.doc", "b.txt", "c"} << "img_"
                << ""
                << "3" << QStringList{"img_001.doc", "img_002.txt", "img_003"} << "";
            // Zero is below the field's minimum of 1, yet the batch takes it as it stands: the
            // numbers are simply not filled up, giving p1s.jpg and p2s.jpg.
            QTest::addRow("count typed as zero is used as typed; %s", way)
                << pressAction << QStringList{"x.jpg", "y.jpg"} << "p"
                << "s"
                << "0" << QStringList{"p1s.jpg", "p2s.jpg"} << "";
            // The files get 1, 2 and 3 in list order. a.txt wants z1.txt, which the third file
            // still holds, so it stays as it is; b.txt becomes z2.txt and z1.txt becomes z3.txt.
            // The name z1.txt is free in the end, but a.txt is not tried again, and the message
            // says so.
            QTest::addRow("a taken name is reported; %s", way)
                << pressAction << QStringList{"a.txt", "b.txt", "z1.txt"} << "z"
                << ""
                << "1" << QStringList{"a.txt", "z2.txt", "z3.txt"}
                << "Не переименовано файлов: 1 из 3.\n\n«a.txt» → «z1.txt»: имя было занято файлом «z1.txt», "
                   "который позже стал «z3.txt»";
            QTest::addRow("an empty folder: only the list is read again; %s", way)
                << pressAction << QStringList{} << "p"
                << ""
                << "1" << QStringList{} << "";
        }
    }
    void executeRenamesTheListedFiles()
    {
        QFETCH(bool, pressAction);
        QFETCH(QStringList, files);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, digits);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        QTemporaryDir dir;
        for (const QString& f : files)
            touch(dir.filePath(f));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        form->LabeledEdit1->setText(prefix);
        form->LabeledEdit2->setText(suffix);
        form->SpinEdit1->setText(digits);
        form->SpinEdit1->setFocus();
        // The digits field must really have the focus before the click; the checks further down
        // that it kept both focus and text depend on that starting point.
        QVERIFY(QTest::qWaitFor([&] { return form->SpinEdit1->hasFocus(); }));
        int clicks = 0;
        bool drawnPressed = false;
        // The pressed look lasts only as long as the click, so it is sampled inside the signal;
        // once the click is over the button has to be up again.
        connect(form->LbSpeedButton1, &TLbSpeedButton::clicked, this, [&] {
            ++clicks;
            drawnPressed = form->LbSpeedButton1->isDown();
        });

        if (pressAction)
            PressAction(form->LbSpeedButton1);
        else
            QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

        // The press action's click runs from the event loop.
        QTRY_COMPARE(clicks, 1);
        // The click has been delivered by now, but names, list and message are compared only once
        // the batch is told to be over.
        QVERIFY(BatchTold(form.get()));
        QVERIFY(drawnPressed);
        QVERIFY(!form->LbSpeedButton1->isDown());
        // The result is compared in three places: on disk, in the rows shown, and in the names
        // given to assistive technology. A stale list over correctly renamed files would fail in
        // the second or third.
        QCOMPARE(filesIn(dir.path()), after);
        QCOMPARE(ShownNames(form->FileListBox1), after);
        // The rows that assistive technology reads are the new names too.
        QAccessibleInterface* list = Accessible(form->FileListBox1);
        QStringList read;
        for (int i = 0; i < list->childCount(); ++i)
            read << list->child(i)->text(QAccessible::Name);
        QCOMPARE(read, after);
        QCOMPARE(QApplication::focusWidget(), form->SpinEdit1);
        QCOMPARE(form->SpinEdit1->text(), digits); // not clamped: the focus never left
        // Success is silent. Where a file stayed behind there is exactly one warning for the whole
        // batch, not one for each file.
        if (message.isEmpty()) {
            QVERIFY(recorders->messages->shown.isEmpty());
        } else {
            QCOMPARE(recorders->messages->shown.size(), 1);
            const MessageRecord& shown = recorders->messages->shown.first();
            QCOMPARE(shown.kind, QStringLiteral("warning"));
            QCOMPARE(shown.title, QStringLiteral("Квилтон"));
            QCOMPARE(shown.text, message);
        }
    }

    // The list read again after ВЫПОЛНИТЬ shows its first rows, with nothing selected, however far
    // down it was scrolled.
    void executeShowsTheFirstRowsAfterwards()
    {
        QTemporaryDir dir;
        // The number is padded to three digits, a000.txt to a199.txt, so that order by name and
        // order by number agree and row 199 is the last file.
        for (int i = 0; i < 200; ++i)
            touch(dir.filePath(QStringLiteral("a%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        TFileListBox* list = form->FileListBox1;
        list->setCurrentIndex(list->model()->index(199, 0));
        list->scrollToBottom();
        QCoreApplication::processEvents();
        // Makes sure the list really is scrolled down; otherwise the scroll value of 0 expected at
        // the end would prove nothing.
        QVERIFY(list->verticalScrollBar()->value() > 0);
        form->LabeledEdit1->setText(QStringLiteral("b"));
        // Three digits keep the 200 new names, b001.txt to b200.txt, in numeric order. With fewer,
        // b10.txt would sort before b2.txt.
        form->SpinEdit1->setText(QStringLiteral("3"));

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCoreApplication::processEvents(); // the list lays out its new rows

        QCOMPARE(ShownNames(list).first(), QStringLiteral("b001.txt"));
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        // A scroll value of 0 alone does not say which row is drawn at the top, so the row under a
        // point just inside the first line is asked for as well.
        QCOMPARE(list->indexAt(QPoint(TFileListBox::kTextIndent, 1)).row(), 0);
        QCOMPARE(form->Files()->currentIndex(), -1);
        QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    }

    // A long name's tooltip also tells the name the batch would give the file as the fields
    // stand now, numbered by its row; a name that fits has no tooltip.
    void longNamesTooltipTellsTheNewName()
    {
        // Asks for the tooltip text directly, with no hovering. The long name sorts after a.txt,
        // so it stands in row 1 and has to be told number 2.
        QTemporaryDir dir;
        const QString longName = QStringLiteral("Отчёт о командировке в Санкт-Петербург.docx");
        touch(dir.filePath(QStringLiteral("a.txt")));
        touch(dir.filePath(longName));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        const QAbstractItemModel* rows = form->FileListBox1->model();
        QCOMPARE(form->FileListBox1->RowToolTip(rows->index(0, 0)), QString());

        form->LabeledEdit1->setText(QStringLiteral("отчёт_"));
        form->LabeledEdit2->setText(QStringLiteral("_v"));
        form->SpinEdit1->setText(QStringLiteral("3"));
        // Prefix, number 2 in three digits, suffix and the kept extension: отчёт_ + 002 + _v +
        // .docx. The fields were changed after the folder was read, so the text has to be worked
        // out on request and not stored with the rows.
        QCOMPARE(form->FileListBox1->RowToolTip(rows->index(1, 0)),
                 longName + QStringLiteral("\nНовое имя: «отчёт_002_v.docx»"));
        // A digit count no name can hold gives no new name to tell.
        form->SpinEdit1->setText(QStringLiteral("300"));
        // With no new name to tell, the tooltip falls back to the long name by itself, without an
        // empty second line.
        QCOMPARE(form->FileListBox1->RowToolTip(rows->index(1, 0)), longName);
    }

    void hourglassDuringALongReading_data()
    {
        // The two rows stand on either side of the limit: a reading of 100 names leaves the cursor
        // alone, 101 is the first count that changes it.
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("hourglass");
        QTest::newRow("100 names: no hourglass") << 100 << false;
        QTest::newRow("101 names: hourglass") << 101 << true;
    }
    void hourglassDuringALongReading()
    {
        QFETCH(int, files);
        QFETCH(bool, hourglass);
        QTemporaryDir dir;
        for (int i = 0; i < files; ++i)
            touch(dir.filePath(QStringLiteral("f%1.txt").arg(i)));
        auto form = shownForm();
        // Once true it stays true, so it does not matter how many times the signal comes or in
        // which of them the cursor was set.
        bool waitCursorSeen = false;
        // Connected after the list view, so it sees the cursor the view has set.
        connect(form->Files(), &FileList::namesChanged, this, [&] {
            // overrideCursor() is null while no override is set, hence the test before its shape
            // is asked for.
            const QCursor* cursor = QApplication::overrideCursor();
            waitCursorSeen = waitCursorSeen || (cursor && cursor->shape() == Qt::WaitCursor);
        });
        form->Files()->takePath(dir.path());
        QCOMPARE(waitCursorSeen, hourglass);
        // Each override has to be taken off again; one left on the stack would keep the hourglass
        // over the whole application and spoil the tests that follow.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // An exception leaves the reading halfway, after the hourglass may have been set. It still has
    // to be gone afterwards.
    void hourglassGoesWhenTheReadingFails()
    {
        QTemporaryDir dir;
        // 150 names are above the limit of 100 tested in hourglassDuringALongReading, so the list
        // at hand is one that calls for the hourglass.
        for (int i = 0; i < 150; ++i)
            touch(dir.filePath(QStringLiteral("f%1.txt").arg(i)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        // The folder is deleted behind the list's back, so the next reading has nothing to open
        // and must throw rather than give an empty list.
        QVERIFY(dir.remove());
        QVERIFY_THROWS_EXCEPTION(std::exception, form->Files()->read());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The folder the list stood on no longer exists. The process is moved to one that does,
        // because the remaining tests run in the same process.
        QDir::setCurrent(QDir::tempPath());
    }

    void helpHandsTheFileToTheViewer_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::newRow("the name start-up sets") << "help.hlp";
        QTest::newRow("whatever name the application carries") << "другая справка.hlp";
    }
    void helpHandsTheFileToTheViewer()
    {
        QFETCH(QString, helpFile);
        // Set on the application before the form is made, and it stays set after this test. The
        // file name must reach the viewer unchanged, spaces and Cyrillic letters included.
        TApplication::instance()->setHelpFile(helpFile);
        auto form = shownForm();
        QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
        // One click makes one request. The size is checked first, since the lines after it index
        // the first entry.
        QCOMPARE(recorders->help->requests.size(), 1);
        QCOMPARE(recorders->help->requests[0].file, helpFile);
        QCOMPARE(recorders->help->requests[0].command, 3);
        QCOMPARE(recorders->help->requests[0].data, 0);
    }

    // With the desktop viewer: one help window, brought back to the front however it was left.
    void helpShowsOneHelpWindow()
    {
        auto viewer = std::make_unique<DesktopHelpViewer>();
        // Taken before the move, because the unique_ptr is empty once Platform owns the viewer.
        // The pointer is only for looking at the viewer and must not be deleted here.
        DesktopHelpViewer* desktop = viewer.get();
        Platform::setHelpViewer(std::move(viewer));
        // Closes the help window even when a check returns early, so it cannot be counted or hold
        // the activation in a later test. The form, declared after the guard, is destroyed before
        // it runs.
        const auto closeHelp = qScopeGuard([] { Platform::helpViewer().close(); });
        // Searches by title, not by class, among visible top-level windows only; a second help
        // window of whatever class would be found too.
        const auto helpWindows = [] {
            QList<QWidget*> found;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == QStringLiteral("Квилтон: справка"))
                    found << w;
            }
            return found;
        };
        auto form = shownForm();

        QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
        // A QPointer turns null if the window is destroyed, so the later comparisons would fail
        // cleanly instead of using a dangling pointer.
        const QPointer<HelpWindow> help = desktop->window();
        QVERIFY(help);
        QCOMPARE(helpWindows(), QList<QWidget*>{help.data()});
        QVERIFY(QTest::qWaitForWindowActive(help));

        // The help is put out of sight in two ways at once: another window is active and the help
        // itself is minimised. The next click must undo both with the same window object.
        QApplication::setActiveWindow(form.get());
        help->showMinimized();
        QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
        QCOMPARE(desktop->window(), help.data());
        QCOMPARE(helpWindows(), QList<QWidget*>{help.data()});
        QVERIFY(!help->isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(help));
        // The main window is still the one the program runs on.
        QVERIFY(form->isVisible());
        // No modal window may be active, or the main window would be blocked while the help is
        // open.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // О ПРОГРАММЕ brings the information window back restored, in front and active, where it was
    // left, however it went out of sight.
    void aboutShowsTheInformationWindowInFront_data()
    {
        // The column is a keyword the test acts on. "behind" has no branch of its own there,
        // because activating the main window is already all it needs.
        QTest::addColumn<QString>("leftAs");
        QTest::newRow("closed with its close box") << "closed";
        QTest::newRow("behind the main window") << "behind";
        QTest::newRow("minimised by the program") << "minimised";
        // The window system reports the state and the widget learns of it afterwards, as when a
        // window manager gives the window a minimise button after all.
        QTest::newRow("minimised by the window system") << "minimised outside";
    }
    void aboutShowsTheInformationWindowInFront()
    {
        QFETCH(QString, leftAs);
        auto form = shownForm();
        // Both globals are set by hand for this test. The guard below is declared after the form
        // and so runs first, which means that neither global points at a destroyed window.
        Form1 = form.get();
        auto* info = new TForm2(form.get());
        Form2 = info;
        const auto forget = qScopeGuard([] {
            Form2 = nullptr;
            Form1 = nullptr;
        });
        QTest::mouseClick(form->LbSpeedButton3, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(info));
        // Moved away from where it first opened. If the second click placed the window anew, the
        // comparison of positions at the end would fail.
        const QPoint left = info->pos() + QPoint(-15, 10);
        info->move(left);

        if (leftAs == QStringLiteral("closed"))
            info->close();
        else if (leftAs == QStringLiteral("minimised"))
            info->showMinimized();
        else if (leftAs == QStringLiteral("minimised outside"))
            info->windowHandle()->setWindowStates(Qt::WindowMinimized);
        // The state may arrive only through the event loop, hence the retrying compare. The prefix
        // match covers both minimised cases; for "closed" and "behind" the expected value is
        // false.
        QTRY_COMPARE(info->isMinimized(), leftAs.startsWith(QStringLiteral("minimised")));
        // The user clicks О ПРОГРАММЕ in the main window.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));

        QTest::mouseClick(form->LbSpeedButton3, Qt::LeftButton);
        QVERIFY(info->isVisible());
        QVERIFY(!info->isMinimized());
        // The native window keeps a state of its own beside the widget's, and the two can differ
        // for a while. Both must say restored.
        QVERIFY(!info->windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(QTest::qWaitForWindowActive(info));
        QCOMPARE(info->pos(), left);
        // The same window has to come back; a second one made by the second click would raise the
        // count to 2.
        QCOMPARE(ShownTopLevels<TForm2>().size(), 1);
    }

    // F1 is no way to the help; the button is.
    void f1AsksForNoHelp()
    {
        // F1 is sent to the list, to the form itself and to a text field, since a shortcut could
        // be bound to just one of them.
        auto form = shownForm();
        form->FileListBox1->setFocus();
        QTest::keyClick(form->FileListBox1, Qt::Key_F1);
        QTest::keyClick(form.get(), Qt::Key_F1);
        QTest::keyClick(form->LabeledEdit1, Qt::Key_F1);
        QVERIFY(recorders->help->requests.isEmpty());
    }

    // The file list's context menu: the preview, then undo with Ctrl+Z beside it, greyed while
    // there is nothing to take back.
    void listContextMenu()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.txt")));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        QWidget* viewport = form->FileListBox1->viewport();
        // Sent to the viewport, where a scroll area gets its mouse events. sendEvent returns after
        // delivery, so the menu can be checked on the next line; the position is given both in the
        // viewport and on the screen.
        const auto openMenu = [&] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    viewport->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(viewport, &click);
        };

        openMenu();
        QVERIFY(form->PopupMenu1->isVisible());
        // A separator has an empty text, which is the QString() at index 2 of the expected list;
        // the check after it makes sure that this entry is a separator and not an item without a
        // caption.
        QStringList items;
        for (const QAction* action : form->PopupMenu1->actions())
            items << action->text();
        QCOMPARE(items,
                 (QStringList{QStringLiteral("Новые имена…"), QStringLiteral("Отменить переименование"),
                              QString(), QStringLiteral("Порядок"), QStringLiteral("Выше"),
                              QStringLiteral("Ниже"), QStringLiteral("Нумерация…")}));
        QVERIFY(form->PopupMenu1->actions()[2]->isSeparator());
        QCOMPARE(form->N2->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(form->N2->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Z"));
        QVERIFY(form->N1->isEnabled());
        QVERIFY(!form->N2->isEnabled());
        form->PopupMenu1->close();

        // With the fields at their defaults a.txt becomes 1.txt. That gives the undo something to
        // take back, so its item has to be enabled when the menu opens again.
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        openMenu();
        QVERIFY(form->N2->isEnabled());
        form->PopupMenu1->close();
        form->N2->trigger();
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
        openMenu();
        // One undo uses up the batch: the item is grey again, and the undo itself is nothing that
        // could be taken back.
        QVERIFY(!form->N2->isEnabled());
        form->PopupMenu1->close();

        // The rest of the window is as it was.
        QCOMPARE(form->FileListBox1->geometry(), QRect(21, 224, 177, 129));
        QCOMPARE(form->ShellTreeView1->contextMenuPolicy(), Qt::DefaultContextMenu);
        for (TLbSpeedButton* b :
             {form->LbSpeedButton1, form->LbSpeedButton2, form->LbSpeedButton3, form->LbSpeedButton4})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    // Ctrl+Z takes the last batch back while the list has the focus; in a text field it is the
    // field's own undo, and the batch stays.
    void ctrlZOnTheListAndInAField()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.txt")), "a");
        touch(dir.filePath(QStringLiteral("b.txt")), "b");
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        form->LabeledEdit1->setFocus();
        // Typed by keys on purpose: setText() clears a line edit's undo history, and Ctrl+Z in the
        // field would then have nothing to undo.
        QTest::keyClicks(form->LabeledEdit1, QStringLiteral("n"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(filesIn(dir.path()), (QStringList{"n1.txt", "n2.txt"}));

        // The field has the focus, so the key removes the typed n and nothing else. The names on
        // disk are compared again to show that the batch was not touched.
        QTest::keyClick(form->LabeledEdit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->LabeledEdit1->text(), QString());
        QCOMPARE(filesIn(dir.path()), (QStringList{"n1.txt", "n2.txt"}));

        form->FileListBox1->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return form->FileListBox1->hasFocus(); }));
        // The same key, now on the list, takes the batch back. The batch must have outlived the
        // field's own undo for this to work.
        QTest::keyClick(form->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(filesIn(dir.path()), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(recorders->messages->shown.isEmpty());
        // Nothing more to take back: Ctrl+Z does nothing.
        QTest::keyClick(form->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(filesIn(dir.path()), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(recorders->messages->shown.isEmpty());
    }

    // Undo after the list moved on: the batch's folder gets its names back, a file whose old name
    // was taken meanwhile stays and is told in the batch's form, and the list reads its own folder.
    void undoToldInTheBatchsForm()
    {
        QTemporaryDir dir, other;
        touch(dir.filePath(QStringLiteral("a.txt")), "a");
        touch(dir.filePath(QStringLiteral("b.txt")), "b");
        touch(other.filePath(QStringLiteral("x.txt")), "x");
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        // a.txt is now 1.txt and b.txt is 2.txt. A new a.txt takes the first old name, and the
        // list then moves to another folder, so the undo has to remember where the batch ran.
        touch(dir.filePath(QStringLiteral("a.txt")), "another a");
        form->Files()->takePath(other.path());

        form->N2->trigger();
        QVERIFY(BatchTold(form.get()));

        // 2.txt went back to b.txt, while 1.txt stayed because its old name is taken; the new
        // a.txt is not overwritten. The list keeps showing the folder it moved to.
        QCOMPARE(filesIn(dir.path()), (QStringList{"1.txt", "a.txt", "b.txt"}));
        QCOMPARE(ShownNames(form->FileListBox1), QStringList{"x.txt"});
        QCOMPARE(recorders->messages->shown.size(), 1);
        const MessageRecord& shown = recorders->messages->shown.first();
        QCOMPARE(shown.kind, QStringLiteral("warning"));
        QCOMPARE(shown.title, QStringLiteral("Квилтон"));
        QCOMPARE(shown.text,
                 QStringLiteral("Не возвращено файлов: 1 из 2.\n\n«1.txt» → «a.txt»: имя уже занято"));
        // The batch counts as taken back although one file stayed behind; there is no second try
        // for it.
        QVERIFY(!form->N2->isEnabled());
    }

    // "Порядок" offers the orders, one checked at a time, the order by name at start, and the
    // order turned round apart.
    void orderMenuStartsByName()
    {
        auto form = shownForm();
        QCOMPARE(form->N3->menu(), form->PopupMenu2);
        QStringList items;
        for (const QAction* action : form->PopupMenu2->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{QStringLiteral("По имени"), QStringLiteral("По числам в имени"),
                                     QStringLiteral("По дате изменения"), QStringLiteral("По дате съёмки"),
                                     QStringLiteral("По размеру"), QString(),
                                     QStringLiteral("В обратном порядке")}));
        // In the same order as the menu, so each position in the checked() lists below stands for
        // one order: position 0 is by name, position 4 by size.
        const QList<QAction*> orders{form->N4, form->N5, form->N6, form->N7, form->N8};
        const auto checked = [&] {
            QList<bool> states;
            for (const QAction* order : orders)
                states << order->isChecked();
            return states;
        };
        QCOMPARE(checked(), (QList<bool>{true, false, false, false, false}));
        QVERIFY(form->N9->isCheckable());
        QVERIFY(!form->N9->isChecked());
        QCOMPARE(form->Files()->order(), ListOrder::Name);
        QVERIFY(!form->Files()->reversed());

        form->N8->trigger();
        QCOMPARE(checked(), (QList<bool>{false, false, false, false, true}));
        QCOMPARE(form->Files()->order(), ListOrder::Size);
        // Reversing is a switch apart from the group: it turns on without unchecking the order by
        // size, and the two combine.
        form->N9->trigger();
        QVERIFY(form->Files()->reversed());
        QCOMPARE(checked(), (QList<bool>{false, false, false, false, true}));
        // Another main window, as a new run: the defaults again.
        auto another = shownForm();
        QVERIFY(another->N4->isChecked());
        QVERIFY(!another->N9->isChecked());
        QCOMPARE(another->Form4->Value(), Numbering());
    }

    // Ctrl+Up and Ctrl+Down on the list move the selected file a row, the selection with it; the
    // menu's items can be chosen only where it can move.
    void ctrlUpAndDownMoveTheSelectedFile()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            touch(dir.filePath(QLatin1String(name)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        QCOMPARE(form->N10->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
        QCOMPARE(form->N11->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
        // Nothing is selected yet, so there is no file to move in either direction. Further down,
        // the last row can only go up and the first only down.
        QVERIFY(!form->N10->isEnabled());
        QVERIFY(!form->N11->isEnabled());

        TFileListBox* list = form->FileListBox1;
        list->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return list->hasFocus(); }));
        list->setCurrentIndex(list->model()->index(2, 0));
        QVERIFY(form->N10->isEnabled());
        QVERIFY(!form->N11->isEnabled());

        // The file moves and stays selected, so the same key can be pressed again: c.txt goes from
        // row 2 to 1, then to 0.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(ShownNames(list), (QStringList{"a.txt", "c.txt", "b.txt"}));
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(ShownNames(list), (QStringList{"c.txt", "a.txt", "b.txt"}));
        QCOMPARE(form->Files()->currentIndex(), 0);
        QVERIFY(!form->N10->isEnabled());
        // At the top, nothing more moves up.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(ShownNames(list), (QStringList{"c.txt", "a.txt", "b.txt"}));
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(ShownNames(list), (QStringList{"a.txt", "c.txt", "b.txt"}));
        QCOMPARE(list->currentIndex().row(), 1);

        // The batch numbers in the order set by hand.
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        // The order is a, c, b, so number 2 belongs to c.txt. touch() wrote each file's first name
        // into it, and so the content of 2.txt proves the order used.
        QFile second(dir.filePath(QStringLiteral("2.txt")));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("c.txt"));
    }

    // A row dropped on another row of the list takes its place.
    void droppingARowMovesIt()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            touch(dir.filePath(QLatin1String(name)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        TFileListBox* list = form->FileListBox1;
        // Lets the list lay out its rows; the drop positions are taken from the rectangles of the
        // rows.
        QCoreApplication::processEvents();
        QVERIFY(list->dragEnabled());

        // The dragged row ends up at the index of the row it was dropped on. From a b c d, drop(0,
        // 2) takes a out and puts it at index 2: b c a d. Then drop(3, 0) brings d to the front.
        const auto drop = [&](int from, int onto) {
            const QPoint at = list->visualRect(list->model()->index(onto, 0)).center();
            // Drag and drop events only point to their data, so it has to outlive both of them;
            // the unique_ptr frees it when the lambda ends.
            std::unique_ptr<QMimeData> data(list->RowMimeData(from));
            QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &dropped);
            QVERIFY(dropped.isAccepted());
        };
        drop(0, 2);
        QCOMPARE(ShownNames(list), (QStringList{"b.txt", "c.txt", "a.txt", "d.txt"}));
        drop(3, 0);
        QCOMPARE(ShownNames(list), (QStringList{"d.txt", "b.txt", "c.txt", "a.txt"}));

        // What no row of this list carries is not taken.
        QMimeData text;
        text.setText(QStringLiteral("a.txt"));
        // The text equals the name of a listed file and still must not move it: a row is known by
        // the data RowMimeData puts in, not by its name.
        QDropEvent foreign(QPointF(2, 2), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &foreign);
        QCOMPARE(ShownNames(list), (QStringList{"d.txt", "b.txt", "c.txt", "a.txt"}));
    }

    // In the order by date taken, a file without one says so in its row's tooltip.
    void undatedFilesToldInTheTooltip()
    {
        QTemporaryDir dir;
        // The content is just the file's name, so there is no date taken to find in it. The name
        // is short as well, so under the order by name the row has no tooltip at all.
        touch(dir.filePath(QStringLiteral("notes.txt")));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        const QModelIndex row = form->FileListBox1->model()->index(0, 0);
        QCOMPARE(form->FileListBox1->RowToolTip(row), QString());
        // Changing the order is enough to give the row a tooltip. The file's name then stands on
        // the first line even though it fits in the list.
        form->N7->trigger();
        QCOMPARE(form->FileListBox1->RowToolTip(row),
                 QStringLiteral("notes.txt\nНет даты съёмки: взята дата изменения"));
    }

    // "Нумерация…" shows a window of the program's look with the first number and the step; the
    // batch numbers by them.
    void numberingWindow()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt"})
            touch(dir.filePath(QLatin1String(name)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        // The window belongs to the form and exists from the start, hidden; the menu item only
        // shows it, so its values can be read even if it was never opened.
        TForm4* numbering = form->Form4;
        QVERIFY(!numbering->isVisible());
        form->N12->trigger();
        QVERIFY(numbering->isVisible());
        QCOMPARE(numbering->windowTitle(), QStringLiteral("Нумерация"));
        QCOMPARE(numbering->parentWidget(), form.get());
        QCOMPARE(numbering->palette().color(QPalette::Window), QColor(255, 153, 0));
        // An open numbering window must not keep the program running once the main window has
        // closed.
        QVERIFY(!numbering->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(numbering->SpinEdit1->text(), QStringLiteral("1"));
        QCOMPARE(numbering->SpinEdit2->text(), QStringLiteral("1"));
        QCOMPARE(numbering->SpinEdit1->minValue(), 0);
        QCOMPARE(numbering->SpinEdit1->maxValue(), 1000000000);
        QCOMPARE(numbering->SpinEdit2->minValue(), 1);
        QCOMPARE(numbering->SpinEdit2->maxValue(), 1000000);
        QCOMPARE(numbering->Label1->buddy(), numbering->SpinEdit1);
        QCOMPARE(numbering->Label2->buddy(), numbering->SpinEdit2);

        // A pasted number past the bounds counts as the bound.
        numbering->SpinEdit1->setText(QStringLiteral("2000000000"));
        numbering->SpinEdit2->setText(QStringLiteral("0"));
        // Value() applies the bounds itself, with no need for the fields to lose the focus first:
        // 2000000000 counts as 1000000000, and a step of 0 as 1, so two files can never get the
        // same number.
        QCOMPARE(numbering->Value(), (Numbering{1000000000, 1}));

        // The numbers are first + row × step, filled up to two digits: a.txt gets 0 + 0 × 10,
        // written 00, and b.txt 0 + 1 × 10, written 10. The window is still open; its values count
        // without being confirmed.
        numbering->SpinEdit1->setText(QStringLiteral("0"));
        numbering->SpinEdit2->setText(QStringLiteral("10"));
        form->SpinEdit1->setText(QStringLiteral("2"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(filesIn(dir.path()), (QStringList{"00.txt", "10.txt"}));
        numbering->close();
        QVERIFY(!numbering->isVisible());
        QVERIFY(form->isVisible());
    }

    // A picture saved over a renamed one is a file the batch never moved: Ctrl+Z leaves it under
    // the name it was saved as, takes the others back, and says so.
    void undoLeavesAFileSavedOverARenamedOne()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("a.jpg")), "picture a");
        touch(dir.filePath(QStringLiteral("b.jpg")), "picture b");
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        form->LabeledEdit1->setText(QStringLiteral("u"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(filesIn(dir.path()), (QStringList{"u1.jpg", "u2.jpg"}));
        // As an editor saves: a new file written beside, then put in the old one's place.
        touch(dir.filePath(QStringLiteral("saving.tmp")), "picture X");
        // The system's rename() replaces an existing target, which QFile::rename() refuses to do.
        // Afterwards u1.jpg is a different file under the same name, not the renamed one with new
        // content, and that is the difference the undo has to notice.
        QVERIFY(::rename(QFile::encodeName(dir.filePath(QStringLiteral("saving.tmp"))).constData(),
                         QFile::encodeName(dir.filePath(QStringLiteral("u1.jpg"))).constData()) == 0);
        form->FileListBox1->setFocus();

        QTest::keyClick(form->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(BatchTold(form.get()));

        // Only b.jpg came back. u1.jpg keeps both its name and the saved content, and no a.jpg
        // appears, since the picture that once had that name was replaced.
        QCOMPARE(filesIn(dir.path()), (QStringList{"b.jpg", "u1.jpg"}));
        QFile saved(dir.filePath(QStringLiteral("u1.jpg")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("picture X"));
        QCOMPARE(recorders->messages->shown.size(), 1);
        QCOMPARE(recorders->messages->shown.first().text,
                 QStringLiteral(
                     "Не возвращено файлов: 1 из 2.\n\n«u1.jpg» → «a.jpg»: на этом месте уже другой файл"));
        QVERIFY(!form->N2->isEnabled());
    }

    // Closing only hides the window here: the form is still owned by the test, so it can be asked
    // whether it is visible.
    void exitClosesTheWindow()
    {
        auto form = shownForm();
        QTest::mouseClick(form->LbSpeedButton4, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestUnit1)
#include "test_unit1.moc"
