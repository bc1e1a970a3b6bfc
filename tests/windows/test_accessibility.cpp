/*
 * Builds the program's windows, reads them back through Qt's accessibility interfaces and works
 * some controls by their actions alone. In the table-driven tree tests, controlsOf pairs controls
 * with names, a _data slot gives the expected role, texts, actions and label under those names,
 * and checkControl finds the control and compares. Those tests build their window anew for each
 * row, so no row sees what another left behind. The remaining tests read or press controls
 * directly, and where an action reaches the help viewer or opens an address, they look for it in
 * the recorders.
 */
#include "Accessibility.h"
#include "ApplicationTestMain.h"
#include "FileList.h"
#include "HelpViewer.h"
#include "HelpWindow.h"
#include "LinkLabel.h"
#include "Maker.h"
#include "Platform.h"
#include "Recorders.h"
#include "SPLASH.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLMDLEDLabel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

using Role = QAccessible::Role;

// Taken from Qt and not spelled out, because the rows compare whole lists of these names.
const QString Press = QAccessibleActionInterface::pressAction();
const QString SetFocus = QAccessibleActionInterface::setFocusAction();
const QString Increase = QAccessibleActionInterface::increaseAction();
const QString Decrease = QAccessibleActionInterface::decreaseAction();
const QString ShowMenu = QAccessibleActionInterface::showMenuAction();

// A control of a window by the name the program gives it, or null.
QWidget* controlNamed(const QList<std::pair<QString, QWidget*>>& controls, const QString& name)
{
    for (const auto& [controlName, control] : controls) {
        if (controlName == name)
            return control;
    }
    // Null means that a table names a control missing from the window's list; checkControl turns
    // it into a failure that prints the name.
    return nullptr;
}

// The strings are the keys that the table rows use, so a name changed here has to change there
// too. The pointers are borrowed from the form and are good only while it lives. Parts of a
// compound control, such as the label of an edit or the buttons of a spin box, get a dotted name
// after the control they are reached through.
QList<std::pair<QString, QWidget*>> controlsOf(TForm1& form)
{
    return {
        {QStringLiteral("Form1"), &form},
        {QStringLiteral("Label3"), form.Label3},
        {QStringLiteral("ShellTreeView1"), form.ShellTreeView1},
        {QStringLiteral("Label4"), form.Label4},
        {QStringLiteral("FileListBox1"), form.FileListBox1},
        {QStringLiteral("Label5"), form.Label5},
        {QStringLiteral("MaskEdit1"), form.MaskEdit1},
        {QStringLiteral("LabeledEdit1"), form.LabeledEdit1},
        {QStringLiteral("LabeledEdit1.EditLabel"), form.LabeledEdit1->EditLabel()},
        {QStringLiteral("LabeledEdit2"), form.LabeledEdit2},
        {QStringLiteral("LabeledEdit2.EditLabel"), form.LabeledEdit2->EditLabel()},
        {QStringLiteral("Label1"), form.Label1},
        {QStringLiteral("SpinEdit1"), form.SpinEdit1},
        {QStringLiteral("SpinEdit1.upButton"), form.SpinEdit1->upButton()},
        {QStringLiteral("SpinEdit1.downButton"), form.SpinEdit1->downButton()},
        {QStringLiteral("LbSpeedButton1"), form.LbSpeedButton1},
        {QStringLiteral("LbSpeedButton2"), form.LbSpeedButton2},
        {QStringLiteral("LbSpeedButton3"), form.LbSpeedButton3},
        {QStringLiteral("LbSpeedButton4"), form.LbSpeedButton4},
        {QStringLiteral("FourthHintPanel1"), form.FourthHintPanel1},
    };
}

// A name is unique within one window's list only: Label3 is a link here and plain text in the main
// window. A lookup therefore needs the list of the right window.
QList<std::pair<QString, QWidget*>> controlsOf(TForm2& form)
{
    return {
        {QStringLiteral("Form2"), &form},
        {QStringLiteral("Image1"), form.Image1},
        {QStringLiteral("LabelProgram"), form.LabelProgram},
        {QStringLiteral("Label10"), form.Label10},
        {QStringLiteral("LabelVer"), form.LabelVer},
        {QStringLiteral("LabelYear"), form.LabelYear},
        {QStringLiteral("Label1"), form.Label1},
        {QStringLiteral("Label2"), form.Label2},
        {QStringLiteral("Label3"), form.Label3},
        {QStringLiteral("SPCButton1"), form.SPCButton1},
    };
}

// The list view stands here as one control; previewWindowTree reads its cells through the table
// interface.
QList<std::pair<QString, QWidget*>> controlsOf(TForm3& form)
{
    return {
        {QStringLiteral("Form3"), &form},
        {QStringLiteral("Label1"), form.Label1},
        {QStringLiteral("ListView1"), form.ListView1},
    };
}

// Label3 is the splash's link, which linkPressActionOpensTheAddress also looks up by this name.
QList<std::pair<QString, QWidget*>> controlsOf(TSplashForm& splash)
{
    return {
        {QStringLiteral("SplashForm"), &splash},
        {QStringLiteral("Image1"), splash.Image1},
        {QStringLiteral("Image2"), splash.Image2},
        {QStringLiteral("Label1"), splash.Label1},
        {QStringLiteral("Label3"), splash.Label3},
        {QStringLiteral("Label4"), splash.Label4},
        {QStringLiteral("LMDLEDLabel1"), splash.LMDLEDLabel1},
        {QStringLiteral("Label2"), splash.Label2},
    };
}

// The columns of a window's table: what assistive technology reads of each control.
void addTreeColumns()
{
    // The rows stream their values in this order, and checkControl fetches them by these names and
    // types, so a new column has to be added in all three places.
    QTest::addColumn<QString>("control");
    // Carried as an int: rows cast the role to it and checkControl casts it back.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("value");
    // Compared as a whole list, so the order of the actions counts as well as their names.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("focusable");
    // The label that names the control (it says "label for" the control), or none.
    QTest::addColumn<QString>("label");
    // Whether the control tells of that label itself ("labelled by"); Qt's item views do not.
    QTest::addColumn<bool>("labelledBy");
}

// Checks one row of a window's table against the control's interface, and that the control is
// reached from the window through the tree of interfaces.
void checkControl(QWidget* window, const QList<std::pair<QString, QWidget*>>& controls)
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, value);
    QFETCH(QStringList, actions);
    QFETCH(bool, focusable);
    QFETCH(QString, label);
    QFETCH(bool, labelledBy);

    QWidget* widget = controlNamed(controls, control);
    // A failed check returns from this helper only, not from the test that called it:
    // previewWindowTree would still go on to its cell checks.
    QVERIFY2(widget, qPrintable(control));
    QAccessibleInterface* iface = Accessible(widget);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->role(), Role(role));
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
    QCOMPARE(iface->text(QAccessible::Value), value);
    // A control without an action interface counts as one with no actions, so an empty list in a
    // row covers both.
    QCOMPARE(iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList(), actions);
    // The state flags are bit fields, which QCOMPARE cannot take by reference, hence the cast.
    QCOMPARE(bool(iface->state().focusable), focusable);
    // The window has to be on screen before this helper is called, or this check fails for its
    // controls.
    QVERIFY(!iface->state().invisible);

    // Reached from the window, child by child.
    QAccessibleInterface* top = Accessible(window);
    QAccessibleInterface* node = iface;
    // Climbs from the control to the window, and at each step also asks the parent for the child,
    // since a reader that starts at the window goes down by children. A parent that does not list
    // the control would leave it unreachable even though parent() works. For the window's own row
    // the two are equal at once and the loop does not run.
    while (node && node != top) {
        QAccessibleInterface* parent = node->parent();
        QVERIFY2(parent, qPrintable(control));
        QVERIFY2(parent->indexOfChild(node) >= 0, qPrintable(control));
        node = parent;
    }
    QCOMPARE(node, top);

    const QList<QObject*> labels = Related(widget, QAccessible::Label);
    // With no label in the row, the control must report none, and the labelledBy column has no
    // effect. That is why such rows may hold either value there.
    if (label.isEmpty()) {
        QVERIFY(labels.isEmpty());
        return;
    }
    QWidget* labelWidget = controlNamed(controls, label);
    QVERIFY2(labelWidget, qPrintable(label));
    // The label's side of the relation is required whatever labelledBy says, and it must name this
    // control and no other.
    QCOMPARE(Related(labelWidget, QAccessible::Labelled), QList<QObject*>{widget});
    // With labelledBy false the control's own list must be empty, not merely ignored. For
    // FileListBox1, Label4 says it labels the list, while the list itself reports no label. If the
    // list began to tell of its label, the row would fail and its flag would have to change.
    QCOMPARE(labels, labelledBy ? QList<QObject*>{labelWidget} : QList<QObject*>());
}

} // namespace

// The three windows as assistive technology reads them through Qt's accessibility interfaces, and
// the press actions that let it work them without a mouse or the keyboard focus.
class TestAccessibility : public QObject
{
    Q_OBJECT

    TestHome home;
    // A pointer, so that init() can put a new object here before each test function and each of
    // its rows. Checks such as one request or one opened address count from that new object.
    std::unique_ptr<Recorders> recorders;

    // The caller owns the form and has to keep it for as long as it uses pointers to its controls
    // or their interfaces.
    std::unique_ptr<TForm1> shownForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        // Makes the form active for Qt at once, without waiting for the window system to do it.
        QApplication::setActiveWindow(form.get());
        return form;
    }

private slots:
    // The _data slots build expected texts from this folder's paths, so it is checked first. If
    // this fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(home.isValid()); }
    void init() { recorders = std::make_unique<Recorders>(); }

    void mainWindowTree_data()
    {
        addTreeColumns();
        // The description is fixed as empty here, so Label4, which has one, is written out in full
        // below. The default for labelledBy matters only in rows that name a label.
        const auto row = [](const char* control, Role role, const QString& name,
                            const QStringList& actions = {}, bool focusable = false,
                            const QString& value = {}, const char* label = "", bool labelledBy = true) {
            QTest::newRow(control) << control << int(role) << name << QString() << value << actions
                                   << focusable << label << labelledBy;
        };
        row("Form1", Role::Window, "Квилтон");
        row("Label3", Role::StaticText, "Папка:");
        // Qt's item views answer every text but the description with their name.
        row("ShellTreeView1", Role::Tree, "Папка:", {}, true, "Папка:", "Label3", false);
        // Its tooltip, which names the listed folder, is its description.
        QTest::newRow("Label4") << "Label4" << int(Role::StaticText) << QStringLiteral("Файлы:")
                                << QStringLiteral("Папка: ") + home.desktop() << QString() << QStringList()
                                << false << "" << true;
        // Unlike the folder tree, the list offers an action, and listMenuOpensByItsAction performs
        // it.
        row("FileListBox1", Role::List, "Файлы:", {ShowMenu}, true, "Файлы:", "Label4", false);
        row("Label5", Role::StaticText, "Маска:");
        // An edit's name comes from its label and its value from its text, so the two differ here,
        // unlike in the item views above.
        row("MaskEdit1", Role::EditableText, "Маска:", {SetFocus}, true, "*.*", "Label5");
        row("LabeledEdit1.EditLabel", Role::StaticText, "Добавить в начало:");
        // The label is the edit's own part, so it is looked up by the dotted name. The empty value
        // is the untouched field.
        row("LabeledEdit1", Role::EditableText, "Добавить в начало:", {SetFocus}, true, "",
            "LabeledEdit1.EditLabel");
        row("LabeledEdit2.EditLabel", Role::StaticText, "Добавить в конец:");
        row("LabeledEdit2", Role::EditableText, "Добавить в конец:", {SetFocus}, true, "",
            "LabeledEdit2.EditLabel");
        row("Label1", Role::StaticText, "Количество цифр:");
        // The value is the text of the field in a new form; the two step buttons are rows of their
        // own.
        row("SpinEdit1", Role::SpinBox, "Количество цифр:", {SetFocus, Increase, Decrease}, true, "1",
            "Label1");
        // The buttons from here on offer Press without SetFocus and are expected not to take the
        // focus, so they can be worked without moving it from the field in use.
        row("SpinEdit1.upButton", Role::Button, "Увеличить", {Press});
        row("SpinEdit1.downButton", Role::Button, "Уменьшить", {Press});
        row("LbSpeedButton1", Role::Button, "ВЫПОЛНИТЬ", {Press});
        row("LbSpeedButton2", Role::Button, "ПОМОЩЬ", {Press});
        row("LbSpeedButton3", Role::Button, "О ПРОГРАММЕ", {Press});
        row("LbSpeedButton4", Role::Button, "ВЫХОД", {Press});
        row("FourthHintPanel1", Role::StaticText, "Для получения справки нажмите \"ПОМОЩЬ\"");
    }
    void mainWindowTree()
    {
        auto form = shownForm();
        checkControl(form.get(), controlsOf(*form));
    }

    void informationWindowTree_data()
    {
        addTreeColumns();
        // The order of arguments differs from the main window's helper: the description comes
        // before the actions, and there is no parameter for a value, focus or label. A row copied
        // between the tables needs its arguments rearranged.
        const auto row = [](const char* control, Role role, const QString& name,
                            const QString& description = {}, const QStringList& actions = {}) {
            QTest::newRow(control) << control << int(role) << name << description << QString() << actions
                                   << false << QString() << false;
        };
        row("Form2", Role::Window, "Информация");
        row("Image1", Role::Graphic, "Куб в кубе",
            "Пурпурный куб внутри большого прозрачного оранжевого куба");
        // The expected text is joined from the same Maker values that other rows use, so what is
        // checked is the wording around them and that the right value stands in the right label.
        row("LabelProgram", Role::StaticText, "Автор: " + Maker::fullName());
        row("Label10", Role::StaticText, "Квилтон");
        row("LabelVer", Role::StaticText, "Версия: 2.0");
        row("LabelYear", Role::StaticText, "Год: 2002");
        // A link's name is its visible text, and its description is the hint.
        row("Label1", Role::Link, "E-mail: " + Maker::email(), "Почта", {Press});
        row("Label2", Role::Link, "WWW: " + Maker::homeSite(), Maker::homeSiteHint(), {Press});
        row("Label3", Role::Link, "WWW: " + Maker::labSite(), Maker::labSiteHint(), {Press});
        row("SPCButton1", Role::Button, "ЗАКРЫТЬ", {}, {Press});
    }
    void informationWindowTree()
    {
        // A plain widget is main window enough for TForm2, so these rows do not depend on TForm1.
        QWidget mainWindow;
        auto* form = new TForm2(&mainWindow);
        mainWindow.show();
        form->show();
        checkControl(form, controlsOf(*form));
    }

    void previewWindowTree_data()
    {
        addTreeColumns();
        // Here the value comes before the focus flag, and the description is fixed as empty, so
        // Label1 is written out in full.
        const auto row = [](const char* control, Role role, const QString& name, const QString& value = {},
                            bool focusable = false) {
            QTest::newRow(control) << control << int(role) << name << QString() << value << QStringList()
                                   << focusable << QString() << false;
        };
        row("Form3", Role::Window, "Новые имена");
        // The folder's full path is the first line's tooltip, and so its description.
        QTest::newRow("Label1") << "Label1" << int(Role::StaticText)
                                << QStringLiteral("Будет переименовано: 1 из 2 в папке «Длинные».")
                                << home.filePath(QStringLiteral("Длинные")) << QString() << QStringList()
                                << false << "" << false;
        row("ListView1", Role::Tree, "Новые имена", "Новые имена", true);
    }
    // The preview as assistive technology reads it, down to a refused file's reason in its row.
    void previewWindowTree()
    {
        // The first line names the folder.
        QDir dir(home.filePath(QStringLiteral("Длинные")));
        // Creates the folder itself, which has to exist before files can be put in it.
        QVERIFY(dir.mkpath(QStringLiteral(".")));
        // Also runs when a check returns early. The test runs once for each table row, and each
        // run has to start without the files of the last. Declared before the form, so the folder
        // goes after the form is destroyed.
        const auto removed = qScopeGuard([&dir] { dir.removeRecursively(); });
        // a.txt's new name is held by b1.txt, which is renamed after it.
        for (const char* name : {"a.txt", "b1.txt"})
            QVERIFY(QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly));
        auto form = shownForm();
        auto* preview = new TForm3(form.get());
        // The preview under test has to be in this global before the action below is triggered, so
        // that the action fills this window.
        Form3 = preview;
        // Declared after the form, so it runs first on leaving, and the global does not outlast
        // the form.
        const auto forget = qScopeGuard([] { Form3 = nullptr; });
        form->Files()->takePath(dir.path());
        // With the start b and 0 digits the new names are b1.txt for a.txt and b2.txt for b1.txt.
        // The first is refused because b1.txt still exists when its turn comes, and the second can
        // go ahead. That gives the count of 1 out of 2 in the first line.
        form->LabeledEdit1->setText(QStringLiteral("b"));
        form->SpinEdit1->setText(QStringLiteral("0"));
        // Fills the preview and brings it up; checkControl then needs its controls to be visible.
        form->N1->trigger();
        checkControl(preview, controlsOf(*preview));

        QAccessibleTableInterface* table = Accessible(preview->ListView1)->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        // Column 0 holds the old name, column 1 the new one and column 2 the reason for a refusal.
        const auto cell = [&](int row, int column) {
            return table->cellAt(row, column)->text(QAccessible::Name);
        };
        QCOMPARE(cell(0, 0), QStringLiteral("a.txt"));
        QCOMPARE(cell(0, 1), QStringLiteral("b1.txt"));
        // The reason for a.txt mentions b2.txt, the name its holder b1.txt is about to get. Only
        // that part is checked, so the rest of the sentence may be reworded.
        QVERIFY(cell(0, 2).contains(QStringLiteral("«b2.txt»")));
        QCOMPARE(cell(1, 1), QStringLiteral("b2.txt"));
        // A file that can be renamed has an empty reason, not a missing cell.
        QCOMPARE(cell(1, 2), QString());
    }

    void splashTree_data()
    {
        addTreeColumns();
        const auto row = [](const char* control, Role role, const QString& name,
                            const QString& description = {}, const QStringList& actions = {}) {
            QTest::newRow(control) << control << int(role) << name << description << QString() << actions
                                   << false << QString() << false;
        };
        // No title bar: named by the program, as its taskbar button is.
        row("SplashForm", Role::Window, "Квилтон");
        row("Image1", Role::Graphic, "Фон", "Оранжевое поле в чёрной рамке");
        row("Image2", Role::Graphic, "Куб в кубе",
            "Пурпурный куб внутри большого прозрачного оранжевого куба");
        row("Label1", Role::StaticText, Maker::fullName());
        // The link shows the host alone, while pressing it opens the full address. QUrl finds a
        // host only in an address with a scheme, so Maker::homeSite() has to keep its own.
        row("Label3", Role::Link, QUrl(Maker::homeSite()).host(), {}, {Press});
        row("Label4", Role::StaticText, "2002 г");
        row("LMDLEDLabel1", Role::StaticText, "LOADING...");
        row("Label2", Role::StaticText, Maker::legalNotice());
    }
    void splashTree()
    {
        TSplashForm splash(0);
        splash.show();
        checkControl(&splash, controlsOf(splash));
    }

    // The list's menu opens by the list's action, as by the Menu key, at the selected row.
    void listMenuOpensByItsAction()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt"})
            QVERIFY(QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        // Row 1 and not row 0, so that the action is tried with a selection that is not simply the
        // first row.
        form->FileListBox1->setCurrentIndex(form->FileListBox1->model()->index(1, 0));
        QAccessibleInterface* list = Accessible(form->FileListBox1);
        QVERIFY(list && list->actionInterface());
        // The bindings are what a screen reader can announce for the action, so both keys are
        // expected, in this order.
        QCOMPARE(list->actionInterface()->keyBindingsForAction(ShowMenu),
                 (QStringList{QStringLiteral("Menu"), QStringLiteral("Shift+F10")}));
        // Qt's rows are still the list's children.
        QCOMPARE(list->childCount(), 2);
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("b.txt"));
        // Walking down to a row and back up must end at the same list interface, or a reader would
        // lose its place.
        QCOMPARE(list->child(1)->parent(), list);
        QCOMPARE(list->tableInterface()->rowCount(), 2);

        list->actionInterface()->doAction(ShowMenu);
        // Polled, because the menu may appear only once the event loop has run.
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        // An open popup would take the input of whatever comes next.
        form->PopupMenu1->close();
    }

    // The numbering window is a frame named by its title, its fields by their labels.
    void numberingWindowTree()
    {
        auto form = shownForm();
        // The numbering window is opened by its menu action and then read through the form's
        // Form4.
        form->N12->trigger();
        QAccessibleInterface* window = Accessible(form->Form4);
        QCOMPARE(window->role(), Role::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Нумерация"));
        for (TSpinEdit* field : {form->Form4->SpinEdit1, form->Form4->SpinEdit2}) {
            QAccessibleInterface* iface = Accessible(field);
            QCOMPARE(iface->role(), Role::SpinBox);
            // The fields must be direct children of the window, which is stricter than the climb
            // in checkControl, where steps between are allowed.
            QCOMPARE(iface->parent(), window);
        }
        // The names are checked field by field, which would show two labels attached the wrong way
        // round.
        QCOMPARE(Accessible(form->Form4->SpinEdit1)->text(QAccessible::Name),
                 QStringLiteral("Первый номер:"));
        QCOMPARE(Accessible(form->Form4->SpinEdit2)->text(QAccessible::Name), QStringLiteral("Шаг:"));
    }

    // The window of a running batch is a frame named by its title, its progress bar is named by
    // the label above it, and "Остановить" is a button that a switch or a spoken command presses.
    void batchWindowTree()
    {
        auto form = shownForm();
        // No batch is started: the form already holds this window, and its interfaces can be read
        // without showing it.
        TForm5* progress = form->Form5;
        QAccessibleInterface* window = Accessible(progress);
        QCOMPARE(window->role(), Role::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Переименование"));
        QAccessibleInterface* bar = Accessible(progress->ProgressBar1);
        QCOMPARE(bar->role(), Role::ProgressBar);
        QCOMPARE(bar->parent(), window);
        // The label is changed first and the bar is asked afterwards, so its name has to follow
        // the text as the count moves on, not keep what it was at the start.
        progress->Label1->setText(QStringLiteral("Переименовано: 3 из 7"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Переименовано: 3 из 7"));
        QAccessibleInterface* button = Accessible(progress->SPCButton1);
        QCOMPARE(button->role(), Role::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Остановить"));
        // Press has to be the sole action here, as on the main window's buttons.
        QCOMPARE(button->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
    }

    void helpWindowIsNamedByItsTitle()
    {
        auto viewer = std::make_unique<DesktopHelpViewer>();
        // Kept before the move below, which hands the viewer to Platform and leaves the unique
        // pointer empty.
        DesktopHelpViewer* desktop = viewer.get();
        Platform::setHelpViewer(std::move(viewer));
        // Closes the help window even when a check fails, so that it does not stay open into the
        // next test.
        const auto closeHelp = qScopeGuard([] { Platform::helpViewer().close(); });
        Platform::helpViewer().request(QStringLiteral("help.hlp"), HelpViewer::kContents, 0);
        // The window is there only after a request, so its name can be read only from here on.
        QVERIFY(desktop->window());
        QCOMPARE(Accessible(desktop->window())->text(QAccessible::Name), QStringLiteral("Квилтон: справка"));
    }

    void otherMainButtonsPressActions_data()
    {
        QTest::addColumn<QString>("button");
        // The row's text says what to expect, while the button's name picks the branch of checks
        // in the test.
        QTest::newRow("ПОМОЩЬ asks the viewer for the help's contents") << "LbSpeedButton2";
        QTest::newRow("О ПРОГРАММЕ shows the information window") << "LbSpeedButton3";
        QTest::newRow("ВЫХОД closes the main window") << "LbSpeedButton4";
    }
    void otherMainButtonsPressActions()
    {
        QFETCH(QString, button);
        // Set before the press, since the request is expected to carry this file name. It belongs
        // to the application object, not the form, so it remains after this row.
        TApplication::instance()->setHelpFile(QStringLiteral("help.hlp"));
        auto form = shownForm();
        auto* info = new TForm2(form.get());
        // The information button is expected to show this very window, so it is in the global
        // before the press.
        Form2 = info;
        PressAction(controlNamed(controlsOf(*form), button));
        if (button == QStringLiteral("LbSpeedButton2")) {
            // The effects of a press are polled in all three branches, because they may come only
            // after PressAction has returned.
            QTRY_COMPARE(recorders->help->requests.size(), 1);
            QCOMPARE(recorders->help->requests[0].file, QStringLiteral("help.hlp"));
            QCOMPARE(recorders->help->requests[0].command, 3);
        } else if (button == QStringLiteral("LbSpeedButton3")) {
            QTRY_VERIFY(info->isVisible());
            // The information window opens over the main window and must not replace it.
            QVERIFY(form->isVisible());
        } else {
            // This branch takes any button not named above, so a new row needs a branch of its
            // own.
            QTRY_VERIFY(!form->isVisible());
        }
    }

    void closePressActionHidesTheInformationWindow()
    {
        QWidget mainWindow;
        auto* form = new TForm2(&mainWindow);
        mainWindow.show();
        form->show();
        // The window has to be on screen before the press, so that its hiding is a real change and
        // not the state it started in.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        PressAction(form->SPCButton1);
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(mainWindow.isVisible());
        // A button left down when its window hides would still look pressed the next time the
        // window is shown.
        QVERIFY(!form->SPCButton1->isDown());
        // Shown again, it works the same.
        form->show();
        PressAction(form->SPCButton1);
        QTRY_VERIFY(!form->isVisible());
    }

    void linkPressActionOpensTheAddress_data()
    {
        // Both windows have a Label3, so the link's name alone does not tell which one is meant.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::newRow("e-mail") << "Form2"
                                << "Label1"
                                << "mailto:" + Maker::email();
        QTest::newRow("personal site") << "Form2"
                                       << "Label2" << Maker::homeSite();
        QTest::newRow("laboratory site") << "Form2"
                                         << "Label3" << Maker::labSite();
        QTest::newRow("the splash's link") << "SplashForm"
                                           << "Label3" << Maker::homeSite();
    }
    void linkPressActionOpensTheAddress()
    {
        QFETCH(QString, window);
        QFETCH(QString, link);
        QFETCH(QString, address);
        QWidget mainWindow;
        auto* form = new TForm2(&mainWindow);
        // Both windows are built for each row, but only the one that holds the link is shown.
        TSplashForm splash(0);
        QWidget* shown = form;
        QWidget* target = controlNamed(controlsOf(*form), link);
        if (window == QStringLiteral("SplashForm")) {
            shown = &splash;
            target = controlNamed(controlsOf(splash), link);
        } else {
            mainWindow.show();
        }
        shown->show();
        PressAction(target);
        // Compares the whole list, so the address must be the right one and the first to be
        // opened.
        QTRY_COMPARE(recorders->shell->opened, QStringList{address});
        QVERIFY(shown->isVisible());
        // The check above passes as soon as one address is there. This pause gives a second
        // opening time to arrive, so that the count after it can catch one press acting twice.
        QTest::qWait(50);
        QCOMPARE(recorders->shell->opened.size(), 1);
    }

    // The splash keeps answering while start-up waits for its time: its link pressed then opens the
    // address, and the wait goes on.
    void splashLinkPressedDuringTheWait()
    {
        // Unlike the other splashes in these tests, which are given 0, this one has a wait long
        // enough for a press to fall inside it.
        TSplashForm splash(300);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The wait must still be running here, or the rest would pass without testing it.
        QVERIFY(splash.Timer1->isActive());
        // Set up before hide(), because the test gets no turn of its own until hide() returns. The
        // timer fires from the events handled during the wait.
        QTimer::singleShot(20, &splash, [&] { PressAction(splash.Label3); });
        // The wait takes place in here: it is expected to handle events and to return only when
        // the time is up. The press at 20 falls well within the 300.
        splash.hide();
        // A plain compare, not a polled one: the address must have been opened by the time hide()
        // returns.
        QCOMPARE(recorders->shell->opened, QStringList{Maker::homeSite()});
        // The timer has run out, so the press neither cut the wait short with the timer still
        // going nor started it again.
        QVERIFY(!splash.Timer1->isActive());
    }
};

// The tests show widgets and call TApplication::instance(), so the main function made here has to
// supply that application object.
KVILTON_APPLICATION_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
