/*
 * Makes the program's real windows, changes their controls and checks the accessibility events
 * that Qt sends out for it. One handler, listen, is installed for the whole run and copies what
 * matters of an event into the global list heard, from which heardFrom picks the entries of one
 * object and one type. Tests that judge events build their windows first, clear heard so that
 * events of the construction drop out, make a change and then compare. The first test reads roles,
 * actions and names from the controls' interfaces instead.
 */
#include "Accessibility.h"
#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "FileList.h"
#include "LinkLabel.h"
#include "NewNamesModel.h"
#include "Recorders.h"
#include "SPLASH.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLMDLEDLabel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TSpinEdit.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// A copy of one event. Qt's event object is good only during the handler's call, so whatever a
// test compares later has to be taken out of it there. The object pointer is compared by address
// and not followed.
struct Heard
{
    QAccessible::Event type;
    QObject* object;
    QVariant value;                                                // of a value change
    QAccessibleTableModelChangeEvent::ModelChangeType modelChange; // of a table model change
    int firstRow = -1;                                             // of a table model change
    int lastRow = -1;
};

// Global because Qt takes the handler as a plain function pointer, which has no room for a context
// of its own.
QList<Heard> heard;

void listen(QAccessibleEvent* event)
{
    // ModelReset is just a filler here: modelChange means something only when type is
    // TableModelChanged, and for other events the rows stay -1. Look at type first, as heardFrom
    // does.
    Heard h{event->type(), event->object(), {}, QAccessibleTableModelChangeEvent::ModelReset};
    // Qt's event class follows from type(), so the type has to be tested before each downcast.
    if (event->type() == QAccessible::ValueChanged)
        h.value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    if (event->type() == QAccessible::TableModelChanged) {
        const auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        h.modelChange = change->modelChangeType();
        h.firstRow = change->firstRow();
        h.lastRow = change->lastRow();
    }
    heard.append(h);
}

// Keeps the order of arrival, so last() of the result is the newest event. An empty result means
// that nothing of the kind was told.
QList<Heard> heardFrom(QObject* object, QAccessible::Event type)
{
    QList<Heard> found;
    for (const Heard& h : heard) {
        if (h.object == object && h.type == type)
            found << h;
    }
    return found;
}

} // namespace

// What assistive technology is told when something changes, heard the way Qt's bridge to the
// accessibility bus hears it. Qt tells nothing unless that bridge is active, so this runs on a real
// X server with the accessibility bus (tests/support/atspi-session.sh) and skips where it does not
// come up.
class TestAccessibilityEvents : public QObject
{
    Q_OBJECT

    TestHome home;
    // Made anew by init for each test function and each data row, so one test's records do not
    // reach the next.
    std::unique_ptr<Recorders> recorders;

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // A skip here skips all the tests of the class. The platform is asked first, so that other
        // platforms do not sit through the long wait below.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the X server and the accessibility bus of tests/support/atspi-session.sh");
        // The bridge comes up through the event loop, so the wait has to keep events running; it
        // gives up after 15 seconds.
        if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 15000))
            QSKIP("Qt's bridge to the accessibility bus did not become active");
        // From here on Qt passes events to listen instead of to the bridge. That is why the
        // handler goes in after the bridge is known to be active: without an active bridge there
        // would be no events to pass.
        QAccessible::installUpdateHandler(listen);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }
    void init()
    {
        recorders = std::make_unique<Recorders>();
        heard.clear();
    }

    // Interfaces are taken when a control first tells of itself, which may be while it is being
    // built; ours must be the ones taken even then.
    void controlsBuiltWhileListenedToKeepTheirInterfaces()
    {
        // The splash first: its link is the first of our controls this program makes.
        TSplashForm splash(0);
        splash.show();
        TForm1 form;
        form.show();
        TForm2 info(&form);
        info.show();
        QCOMPARE(Accessible(form.LbSpeedButton1)->role(), QAccessible::Button);
        // The whole list is compared, so the button offers pressing and nothing else; an added
        // action would fail here.
        QCOMPARE(Accessible(form.LbSpeedButton1)->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(Accessible(form.SpinEdit1)->role(), QAccessible::SpinBox);
        QCOMPARE(Accessible(form.FourthHintPanel1)->role(), QAccessible::StaticText);
        QCOMPARE(Accessible(info.Label1)->role(), QAccessible::Link);
        QCOMPARE(Accessible(info.SPCButton1)->role(), QAccessible::Button);
        QCOMPARE(Accessible(splash.Label3)->role(), QAccessible::Link);
        QCOMPARE(Accessible(splash.LMDLEDLabel1)->role(), QAccessible::StaticText);
        // The name given for the field is its caption, not the text typed in it.
        QCOMPARE(Accessible(form.LabeledEdit1)->text(QAccessible::Name),
                 QStringLiteral("Добавить в начало:"));
    }

    // After a batch the list reads its folder again; its view tells that its rows were replaced,
    // so a screen reader takes the new names.
    void batchTellsTheListsNewRows()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TForm1 form;
        form.show();
        form.Files()->takePath(dir.path());
        form.LabeledEdit1->setText(QStringLiteral("p"));
        // Loading the folder and typing the prefix may tell things too; clearing here leaves only
        // what the press brings about.
        heard.clear();

        Accessible(form.LbSpeedButton1)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        // The batch need not be finished when doAction returns, so the folder is polled. Prefix p
        // and a running number replace the old names: a.txt and b.txt become p1.txt and p2.txt.
        QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"p1.txt", "p2.txt"}));
        QVERIFY(BatchTold(&form));

        // The emptiness check guards last() below, which must not be called on an empty list. Only
        // the newest event has to be a reset; what came before it is left open.
        const QList<Heard> resets = heardFrom(form.FileListBox1, QAccessible::TableModelChanged);
        QVERIFY(!resets.isEmpty());
        QCOMPARE(resets.last().modelChange, QAccessibleTableModelChangeEvent::ModelReset);
    }

    // A keystroke changes every row of the preview at once: each of them is told once, shown or not.
    void previewTellsEveryChangedRowOnce()
    {
        QTemporaryDir dir;
        constexpr int kFiles = 400;
        for (int i = 0; i < kFiles; ++i) {
            // Padding to three digits, f000.txt to f399.txt, makes the order by name the same as
            // the order by number.
            QFile file(dir.filePath(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TForm1 form;
        Form3 = new TForm3(&form);
        // Runs on an early return from a failed check as well. Being declared after form, it
        // clears the global before form is destroyed, so Form3 is not left pointing at a dead
        // window.
        const auto forget = qScopeGuard([] { Form3 = nullptr; });
        form.show();
        form.Files()->takePath(dir.path());
        form.N1->trigger();
        QTreeView* view = Form3->ListView1;
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        // With row 200 in the middle there are rows out of sight both above and below, which
        // covers the "shown or not" of this test.
        view->scrollTo(view->model()->index(kFiles / 2, 0), QAbstractItemView::PositionAtCenter);
        heard.clear();

        form.LabeledEdit1->setText(QStringLiteral("n"));

        QTRY_COMPARE(view->model()->index(0, NewNamesModel::NewNameColumn).data().toString(),
                     QStringLiteral("n1.txt"));
        // One counter per row, because the changes may arrive as several ranges. Ranges 0 to 199
        // and 200 to 399 give 1 everywhere; if the second began at 199, that row would count 2 and
        // fail.
        QList<int> told(kFiles, 0);
        for (const Heard& h : heardFrom(view, QAccessible::TableModelChanged)) {
            if (h.modelChange != QAccessibleTableModelChangeEvent::DataChanged)
                continue;
            // Protects the indexing below; the -1 of a range that was never filled in fails here
            // as well.
            QVERIFY(h.firstRow >= 0 && h.lastRow < kFiles);
            for (int row = h.firstRow; row <= h.lastRow; ++row)
                ++told[row];
        }
        for (int row = 0; row < kFiles; ++row)
            QVERIFY2(told[row] == 1,
                     qPrintable(QStringLiteral("row %1 told %2 times").arg(row).arg(told[row])));
    }

    void valueChangesAreTold_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The values expected, in order; an empty list means that no event may come. What counts
        // is the number read from the text: "+5" is still 5, "abc" falls back to the minimum 1,
        // and "0" is told as 0 although it lies below that minimum.
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("a new number") << "1"
                                      << "5" << QVariantList{5};
        QTest::newRow("the same number written otherwise: nothing") << "5"
                                                                    << "+5" << QVariantList{};
        QTest::newRow("no number: the minimum") << "5"
                                                << "abc" << QVariantList{1};
        QTest::newRow("one text that is no number for another: nothing") << "abc"
                                                                         << "x" << QVariantList{};
        QTest::newRow("typed out of range, used as typed") << "1"
                                                           << "0" << QVariantList{0};
    }
    void valueChangesAreTold()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QVariantList, values);
        TForm1 form;
        form.show();
        form.SpinEdit1->setText(before);
        // The starting text is set before this, so its own event is not counted.
        heard.clear();
        form.SpinEdit1->setText(after);
        QVariantList told;
        for (const Heard& h : heardFrom(form.SpinEdit1, QAccessible::ValueChanged))
            told << h.value;
        // Comparing whole lists also catches a value told twice.
        QCOMPARE(told, values);
    }

    void steppingIsTold()
    {
        TForm1 form;
        form.show();
        heard.clear();
        Accessible(form.SpinEdit1)->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.SpinEdit1->text(), QStringLiteral("2"));
        const QList<Heard> told = heardFrom(form.SpinEdit1, QAccessible::ValueChanged);
        // A step changes both the number and the text of the field, yet the value may be told just
        // once. The field starts at 1, so one step gives 2.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().value, QVariant(2));
    }

    // The fields' text changes are told by Qt's own line edit, ours included.
    void textChangesAreTold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("prefix") << "LabeledEdit1";
        QTest::newRow("mask") << "MaskEdit1";
        QTest::newRow("digit count") << "SpinEdit1";
    }
    void textChangesAreTold()
    {
        QFETCH(QString, field);
        TForm1 form;
        form.show();
        // The cast gives the chain of choices one common type, to which the other two pointers
        // convert.
        QLineEdit* edit = field == QStringLiteral("LabeledEdit1") ? form.LabeledEdit1
                          : field == QStringLiteral("MaskEdit1")  ? form.MaskEdit1
                                                                  : static_cast<QLineEdit*>(form.SpinEdit1);
        heard.clear();
        edit->setText(QStringLiteral("12"));
        bool told = false;
        for (const Heard& h : heard) {
            // Either type of event will do; the test asks that the new text is told, not in which
            // form.
            told = told || (h.object == edit &&
                            (h.type == QAccessible::TextUpdated || h.type == QAccessible::TextInserted));
        }
        QVERIFY(told);
        QVERIFY(Accessible(edit)->textInterface());
    }

    void shownTextChangesAreTold_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("hint panel") << "FourthHintPanel1";
        QTest::newRow("LED display") << "LMDLEDLabel1";
        QTest::newRow("button caption") << "LbSpeedButton1";
        QTest::newRow("link") << "Label1";
    }
    // None of the windows is shown here: a changed name has to be told even by a control that is
    // not on the screen.
    void shownTextChangesAreTold()
    {
        QFETCH(QString, control);
        TForm1 form;
        TForm2 info(&form);
        TSplashForm splash(0);
        QObject* object = nullptr;
        heard.clear();
        if (control == QStringLiteral("FourthHintPanel1")) {
            object = form.FourthHintPanel1;
            form.FourthHintPanel1->setText(QStringLiteral("Другой текст"));
        } else if (control == QStringLiteral("LMDLEDLabel1")) {
            object = splash.LMDLEDLabel1;
            splash.LMDLEDLabel1->setCaption(QStringLiteral("READY"));
        } else if (control == QStringLiteral("LbSpeedButton1")) {
            object = form.LbSpeedButton1;
            form.LbSpeedButton1->setCaption(QStringLiteral("ДАЛЕЕ"));
        } else {
            object = info.Label1;
            info.Label1->setText(QStringLiteral("E-mail: other@example.org"));
        }
        // Exactly one event: none would leave a screen reader with the old text, and two would
        // make it speak twice.
        QCOMPARE(heardFrom(object, QAccessible::NameChanged).size(), 1);
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestAccessibilityEvents)
#include "test_accessibilityevents.moc"
