/*
 * Reaches the painted buttons, the link, the static texts, the labelled edit and the number field
 * through their QAccessibleInterface, and checks what that reports and does against the widgets
 * themselves. The tests build their widgets afresh, in a fixture or a local window, so no state
 * passes from one test to the next. A press on a button or the link is only queued by the action
 * call, so those tests run the event loop before they count clicks. The number field's actions,
 * value and text edits take effect within the call and are compared at once.
 */
#include "Accessibility.h"
#include "LinkLabel.h"
#include "PaintedButton.h"
#include "TFourthHintPanel.h"
#include "TLMDLEDLabel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TSpinEdit.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <memory>

// How our own controls show to assistive technology: what each is, its name and value, and its
// actions, which do what the mouse does without the keyboard focus.
class TestAccessibleControls : public QObject
{
    Q_OBJECT
private:
    // A shown window with a control of the kind asked for and a field that holds the focus.
    struct Fixture
    {
        // Owns the field and the button as child widgets. The raw pointers below dangle once this
        // is reset.
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        QLineEdit* field = new QLineEdit(window.get());
        // Held by the base class, so that one test body serves both kinds of button.
        PaintedButton* button = nullptr;
        // Any kind other than "TLbSpeedButton" gives a TSPCButton. The captions set here are the
        // ones addButtonKinds() lists as expected, so change both together.
        explicit Fixture(const QString& kind = QStringLiteral("TLbSpeedButton"))
        {
            if (kind == QStringLiteral("TLbSpeedButton")) {
                button = new TLbSpeedButton(QStringLiteral("ВЫПОЛНИТЬ"), window.get());
            } else {
                auto* spc = new TSPCButton(window.get());
                spc->setCaption(QStringLiteral("ЗАКРЫТЬ"));
                button = spc;
            }
            // The button spans x 20 to 119 and the field starts at 150, so the two do not overlap
            // and both fit in the window.
            window->resize(300, 100);
            button->setGeometry(20, 30, 100, 25);
            field->setGeometry(150, 30, 100, 21);
            window->show();
        }
        // Returns false when the window does not become active or the field does not get the focus
        // in time, so callers have to check the result before they rely on where the focus is.
        bool focusField()
        {
            // A widget's hasFocus() is true only in the active window, so activation has to come
            // before the focus request.
            QApplication::setActiveWindow(window.get());
            if (!QTest::qWaitForWindowActive(window.get()))
                return false;
            field->setFocus();
            return QTest::qWaitFor([this] { return field->hasFocus(); });
        }
    };

    // The number field as the main window has it (1 to 1000000000), shown with the given text.
    struct SpinFixture
    {
        // Declared before the spin field, because members are built in this order and the field
        // needs its parent. The window also deletes the field.
        QWidget window;
        TSpinEdit* spin = new TSpinEdit(&window);
        explicit SpinFixture(const QString& text)
        {
            window.resize(200, 60);
            spin->setGeometry(10, 10, 57, 22);
            // The range goes in before the text, so the setters run on the control's initial text
            // and not on the one under test, which may lie outside the range, such as "0" or "-5".
            spin->setMinValue(1);
            spin->setMaxValue(1000000000);
            spin->setText(text);
            window.show();
        }
        QAccessibleInterface* iface() const { return Accessible(spin); }
    };

    // The rows shared by the tests that run for both kinds of button. It stands outside the slots
    // section, since Qt Test would run a private slot as a test of its own. A test fetches just
    // the columns it needs, so some leave "caption" unread.
    static void addButtonKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("TLbSpeedButton") << "TLbSpeedButton"
                                        << "ВЫПОЛНИТЬ";
        QTest::newRow("TSPCButton") << "TSPCButton"
                                    << "ЗАКРЫТЬ";
    }

private slots:
    // Qt Test finds the rows by name: the slot with the suffix _data runs before the test it is
    // named after.
    void buttonIsAPushButtonNamedByItsCaption_data() { addButtonKinds(); }
    void buttonIsAPushButtonNamedByItsCaption()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        Fixture f(kind);
        QAccessibleInterface* button = Accessible(f.button);
        QVERIFY(button && button->isValid());
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), caption);
        // The whole list is compared, so an additional action, such as one to set the focus, would
        // fail here.
        QCOMPARE(ActionNames(f.button), QStringList{QAccessibleActionInterface::pressAction()});
        // No keyboard access, so nothing to tell of.
        QVERIFY(button->actionInterface()
                    ->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                    .isEmpty());
        // The state is a copy taken at this moment; it does not follow later changes to the
        // button.
        const QAccessible::State state = button->state();
        QVERIFY(!state.focusable);
        QVERIFY(!state.disabled);
        QVERIFY(!state.invisible);
        QVERIFY(!state.pressed);
        // Part of the window's tree.
        QAccessibleInterface* window = Accessible(f.window.get());
        // Compared by pointer, which relies on getting the same interface for the window each time
        // it is asked for.
        QCOMPARE(button->parent(), window);
        // indexOfChild() gives -1 for an interface that is not a child, so the link has to hold
        // from parent to child too.
        QVERIFY(window->indexOfChild(button) >= 0);
    }

    // The caption makes no mnemonic, so the name keeps an ampersand that Qt's buttons would drop.
    void nameIsTheCaptionAsItStands_data() { addButtonKinds(); }
    void nameIsTheCaptionAsItStands()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        f.button->setCaption(QStringLiteral("Тест & проверка"));
        QCOMPARE(Accessible(f.button)->text(QAccessible::Name), QStringLiteral("Тест & проверка"));
    }

    void statesFollowTheButton_data() { addButtonKinds(); }
    // The interface is fetched once and asked for a new state after each change, which shows that
    // it reads the live button. Each change is undone before the next, so one flag is not tested
    // on top of another.
    void statesFollowTheButton()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QAccessibleInterface* button = Accessible(f.button);
        f.button->setDown(true);
        QVERIFY(button->state().pressed);
        f.button->setDown(false);
        f.button->setEnabled(false);
        QVERIFY(button->state().disabled);
        f.button->setEnabled(true);
        f.button->hide();
        QVERIFY(button->state().invisible);
    }

    // Pressed through its interface, the button clicks as under the mouse: the handler runs while
    // it is drawn pressed, the raised look comes back after, and the focus stays where it was.
    void pressActionClicksAsTheMouseDoes_data() { addButtonKinds(); }
    void pressActionClicksAsTheMouseDoes()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QVERIFY(f.focusField());
        // Both reference pictures come from this very button before the press, so the later
        // comparisons can be exact, pixel for pixel.
        const QImage raised = f.button->grab().toImage();
        f.button->setDown(true);
        const QImage pressed = f.button->grab().toImage();
        // Raised again before the action, or the picture taken in the handler would match even if
        // the action never drew the button pressed.
        f.button->setDown(false);
        int clicks = 0;
        QImage inHandler;
        // The lambda refers to locals of this function. The connection ends when the fixture
        // deletes the button, on leaving the function.
        connect(f.button, &PaintedButton::clicked, this, [&] {
            ++clicks;
            inHandler = f.button->grab().toImage();
        });

        PressAction(f.button);
        // The click comes from the event loop, so this keeps processing events until it arrives or
        // the wait times out.
        QTRY_COMPARE(clicks, 1);
        QCOMPARE(inHandler, pressed);
        QVERIFY(!f.button->isDown());
        QCOMPARE(f.button->grab().toImage(), raised);
        QVERIFY(f.field->hasFocus());
        // Gives a second, unwanted click time to arrive. Without the wait, the count below would
        // only repeat the check already made.
        QTest::qWait(50);
        QCOMPARE(clicks, 1);
    }

    // The call is answered before the handler runs, so that a long batch or a message box never
    // holds the assistive technology's call.
    void pressActionAnswersBeforeTheHandlerRuns()
    {
        Fixture f;
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        PressAction(f.button);
        // No events have been processed since the action was asked for, so a click counted here
        // would mean the handler ran inside the call.
        QCOMPARE(clicked.count(), 0);
        QTRY_COMPARE(clicked.count(), 1);
    }

    // The first two rows change the button before the press is asked for, the "after" rows while
    // it is still queued. The values must match the strings compared in the test: one that matches
    // no branch would lead to a plain press, whose click fails the test.
    void pressActionDoesNothingWhereTheMouseCouldNotClick_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("disabled") << "disabled";
        QTest::newRow("hidden") << "hidden";
        QTest::newRow("disabled after the press was asked") << "disabled after";
        QTest::newRow("hidden after the press was asked") << "hidden after";
        QTest::newRow("unknown action") << "unknown action";
    }
    void pressActionDoesNothingWhereTheMouseCouldNotClick()
    {
        QFETCH(QString, when);
        Fixture f;
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        if (when == QStringLiteral("disabled"))
            f.button->setEnabled(false);
        if (when == QStringLiteral("hidden"))
            f.button->hide();
        // The button offers the press action alone, so the set-focus action stands for a name it
        // does not know. It must neither click nor move the focus.
        if (when == QStringLiteral("unknown action"))
            Accessible(f.button)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        else
            PressAction(f.button);
        // The press is still waiting for the event loop, so this change reaches the button first.
        // The button's state therefore has to be checked when the press is carried out, not only
        // when it is asked for.
        if (when == QStringLiteral("disabled after"))
            f.button->setEnabled(false);
        if (when == QStringLiteral("hidden after"))
            f.button->hide();
        // A plain wait, since QTRY_COMPARE with 0 would pass at once, before a queued press had
        // its turn.
        QTest::qWait(50);
        QCOMPARE(clicked.count(), 0);
        // A refused press must not leave the button drawn pressed either.
        QVERIFY(!f.button->isDown());
        QVERIFY(!f.button->hasFocus());
    }

    // Deletes the button while its press is queued. The press must then be dropped and not reach
    // the deleted object.
    void pressedButtonGoneBeforeItsTurn()
    {
        Fixture f;
        // Becomes null when the button is deleted, while f.button would keep the old address and
        // must not be used after the reset.
        const QPointer<PaintedButton> button(f.button);
        PressAction(f.button);
        f.window.reset();
        // The pending press would get its turn here, so a use of the deleted button would show up
        // during this wait.
        QTest::qWait(50);
        // Confirms that the button really was deleted, without which the test would prove nothing.
        QVERIFY(button.isNull());
    }

    void linkIsALinkWithItsHint()
    {
        QWidget window;
        auto* link = new LinkLabel(QStringLiteral("WWW: http://www.example.org"), &window);
        link->setHint(QStringLiteral("Сайт"), 500, 2500);
        window.show();
        QAccessibleInterface* iface = Accessible(link);
        QCOMPARE(iface->role(), QAccessible::Link);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("WWW: http://www.example.org"));
        // The hint serves as the description, so it reaches assistive technology without the mouse
        // resting on the link.
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Сайт"));
        QVERIFY(iface->state().linked);
        QVERIFY(!iface->state().focusable);
        QCOMPARE(ActionNames(link), QStringList{QAccessibleActionInterface::pressAction()});
        // The interface was fetched before this change, so the name has to be read from the link
        // each time and not kept from the first call.
        link->setText(QStringLiteral("E-mail: id@example.org"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("E-mail: id@example.org"));
    }

    void linkPressActionClicksIt_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("enabled: one click") << true << 1;
        QTest::newRow("disabled: none") << false << 0;
    }
    // Like the buttons, the link answers the call before it clicks: the count is still 0 right
    // after the action in both rows.
    void linkPressActionClicksIt()
    {
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        QWidget window;
        auto* link = new LinkLabel(QStringLiteral("WWW: http://www.example.org"), &window);
        window.show();
        link->setEnabled(enabled);
        QSignalSpy clicked(link, &LinkLabel::clicked);
        PressAction(link);
        QCOMPARE(clicked.count(), 0);
        // A fixed wait serves both rows. For the disabled one the expected 0 holds from the start,
        // so polling would stop before a late click could come.
        QTest::qWait(50);
        QCOMPARE(clicked.count(), clicks);
    }

    void staticTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("TFourthHintPanel") << "TFourthHintPanel";
        QTest::newRow("TLMDLEDLabel") << "TLMDLEDLabel";
    }
    void staticTexts()
    {
        QFETCH(QString, kind);
        QWidget window;
        // Just one of these two pointers is set. The one left null tells setText below which
        // control it has.
        TFourthHintPanel* panel = nullptr;
        TLMDLEDLabel* led = nullptr;
        QWidget* control;
        if (kind == QStringLiteral("TFourthHintPanel"))
            control = panel = new TFourthHintPanel(&window);
        else
            control = led = new TLMDLEDLabel(&window);
        // The two classes name their setter differently, so this hides the difference from the
        // checks.
        const auto setText = [&](const QString& text) {
            if (panel)
                panel->setText(text);
            else
                led->setCaption(text);
        };
        setText(QStringLiteral("LOADING..."));
        window.show();
        QAccessibleInterface* iface = Accessible(control);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("LOADING..."));
        // A text that only informs offers nothing to press, unlike the link and the buttons.
        QVERIFY(ActionNames(control).isEmpty());
        QVERIFY(!iface->state().focusable);
        // Sets a new text after the interface was fetched, with quotation marks that must come
        // through unchanged.
        setText(QStringLiteral("Для получения справки нажмите \"ПОМОЩЬ\""));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Для получения справки нажмите \"ПОМОЩЬ\""));
    }

    void labelledEditIsNamedByItsLabel()
    {
        QWidget window;
        auto* edit = new TLabeledEdit(&window);
        edit->EditLabel()->setText(QStringLiteral("Добавить в начало:"));
        window.show();
        QCOMPARE(Accessible(edit)->text(QAccessible::Name), QStringLiteral("Добавить в начало:"));
        // The relation is checked from both ends, because each widget has an interface of its own
        // that must report it. Comparing whole lists also rules out a second, stray relation.
        QCOMPARE(Related(edit, QAccessible::Label), QList<QObject*>{edit->EditLabel()});
        QCOMPARE(Related(edit->EditLabel(), QAccessible::Labelled), QList<QObject*>{edit});
    }

    // The spin button's value is what the batch reads: Value(), the text read as a number, or the
    // minimum when the text is no number, never clamped.
    void spinValueIsTheValueTheBatchReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain number") << "12" << 12;
        QTest::newRow("sign and leading spaces") << "  +7" << 7;
        // The dollar sign marks hexadecimal: $10 is 1 * 16 + 0 = 16.
        QTest::newRow("hexadecimal") << "$10" << 16;
        // The minimum is 1, yet 0 is reported as 0. The minimum replaces only a text that cannot
        // be read as a number.
        QTest::newRow("typed below the range, used as typed") << "0" << 0;
        QTest::newRow("no number: the minimum") << "abc" << 1;
        QTest::newRow("empty: the minimum") << "" << 1;
        // 2147483648 is one more than the largest 32-bit signed integer, so it counts as
        // unreadable and gives 1, not the maximum of the range.
        QTest::newRow("beyond 32 bits: no number, the minimum") << "2147483648" << 1;
    }
    void spinValueIsTheValueTheBatchReads()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        SpinFixture f(text);
        QAccessibleInterface* iface = f.iface();
        QCOMPARE(iface->role(), QAccessible::SpinBox);
        QVERIFY(iface->valueInterface());
        QCOMPARE(iface->valueInterface()->currentValue().toInt(), value);
        // The value is offered both as a number and as text, and the two must agree. For "$10" the
        // text is "16", not what was typed.
        QCOMPARE(iface->text(QAccessible::Value), QString::number(value));
        QCOMPARE(iface->valueInterface()->minimumValue().toInt(), 1);
        QCOMPARE(iface->valueInterface()->maximumValue().toInt(), 1000000000);
        QCOMPARE(iface->valueInterface()->minimumStepSize().toInt(), 1);
        // The text itself stays as typed.
        QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()), text);
    }

    void spinActionsStepAsTheSmallButtons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("after");
        const QString up = QAccessibleActionInterface::increaseAction();
        const QString down = QAccessibleActionInterface::decreaseAction();
        // The step is taken first and the result is then brought into the range: from "-5", -5 + 1
        // = -4 becomes 1. Limiting first would give 2. The text "abc" already reads as the minimum
        // 1, so one step up gives 2.
        QTest::newRow("increase") << "5" << up << "6";
        QTest::newRow("decrease") << "5" << down << "4";
        QTest::newRow("decrease at the minimum stays") << "1" << down << "1";
        QTest::newRow("increase at the maximum stays") << "1000000000" << up << "1000000000";
        QTest::newRow("increase from below the range comes into it") << "-5" << up << "1";
        QTest::newRow("increase from no number starts at the minimum") << "abc" << up << "2";
    }
    void spinActionsStepAsTheSmallButtons()
    {
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(QString, after);
        SpinFixture f(text);
        // The order counts in this comparison. Unlike the painted buttons, the field takes the
        // keyboard focus and so offers the action for it.
        QCOMPARE(ActionNames(f.spin), (QStringList{QAccessibleActionInterface::setFocusAction(),
                                                   QAccessibleActionInterface::increaseAction(),
                                                   QAccessibleActionInterface::decreaseAction()}));
        f.iface()->actionInterface()->doAction(action);
        // Compared with no event loop in between: a step takes effect within the call, unlike a
        // button's press.
        QCOMPARE(f.spin->text(), after);
    }

    void spinValueSetKeptWithinTheRange_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("after");
        QTest::newRow("in range") << QVariant(5) << "5";
        // Cutting the fraction off would give 3, so this row tells rounding from truncation.
        QTest::newRow("a fraction is rounded") << QVariant(3.6) << "4";
        QTest::newRow("below the range") << QVariant(0) << "1";
        // 1e12 does not fit in a 32-bit integer, so it has to be limited to the range before it is
        // converted.
        QTest::newRow("far above the range") << QVariant(1e12) << "1000000000";
        // Comparisons with NaN are false, so limiting to the range would not catch it and it needs
        // a check of its own. Infinity is refused as well, although a large finite value is
        // brought down to the maximum.
        QTest::newRow("not a number changes nothing")
            << QVariant(std::numeric_limits<double>::quiet_NaN()) << "7";
        QTest::newRow("infinity changes nothing") << QVariant(std::numeric_limits<double>::infinity()) << "7";
        QTest::newRow("a text that is no number changes nothing") << QVariant(QStringLiteral("x")) << "7";
    }
    void spinValueSetKeptWithinTheRange()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, after);
        // 7 lies in the range and is not the result of any row that sets a value, so finding it
        // afterwards means that nothing was set.
        SpinFixture f(QStringLiteral("7"));
        f.iface()->valueInterface()->setCurrentValue(value);
        QCOMPARE(f.spin->text(), after);
    }

    void spinStepButtonsAreNamed()
    {
        SpinFixture f(QStringLiteral("1"));
        QCOMPARE(Accessible(f.spin->upButton())->text(QAccessible::Name), QStringLiteral("Увеличить"));
        QCOMPARE(Accessible(f.spin->downButton())->text(QAccessible::Name), QStringLiteral("Уменьшить"));
        // The small buttons belong to the field in the accessible tree, not directly to the
        // window.
        QCOMPARE(Accessible(f.spin->upButton())->parent(), f.iface());
    }

    // Edits through the text interface go in as pasted text does: unfiltered, and undoable.
    void spinTextEditedAsPasted_data()
    {
        // Each row edits the text "12". Offsets count characters from 0 and the end is excluded:
        // replacing 1 to 2 with "x" changes only the "2" and gives "1x". An insert uses only the
        // start.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("insert at the end") << "insert" << 2 << 2 << "5"
                                           << "125";
        QTest::newRow("insert at the start") << "insert" << 0 << 0 << "-"
                                             << "-12";
        QTest::newRow("replace all") << "replace" << 0 << 2 << "300"
                                     << "300";
        QTest::newRow("replace with a letter: not filtered") << "replace" << 1 << 2 << "x"
                                                             << "1x";
        QTest::newRow("delete one") << "delete" << 0 << 1 << ""
                                    << "2";
        // The end 99 is cut to the length 2, so only the "2" is replaced and the result is "10".
        QTest::newRow("offsets beyond the text are cut") << "replace" << 1 << 99 << "0"
                                                         << "10";
    }
    void spinTextEditedAsPasted()
    {
        QFETCH(QString, edit);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, after);
        SpinFixture f(QStringLiteral("12"));
        QAccessibleEditableTextInterface* editable = f.iface()->editableTextInterface();
        QVERIFY(editable);
        if (edit == QStringLiteral("insert"))
            editable->insertText(start, text);
        else if (edit == QStringLiteral("replace"))
            editable->replaceText(start, end, text);
        else
            editable->deleteText(start, end);
        QCOMPARE(f.spin->text(), after);
        // A single undo must bring "12" back, so a replacement has to count as one step and not as
        // a deletion followed by an insertion.
        f.spin->undo();
        QCOMPARE(f.spin->text(), QStringLiteral("12"));
    }

    void spinReadOnlyTakesNoEdit()
    {
        SpinFixture f(QStringLiteral("12"));
        f.spin->setReadOnly(true);
        QAccessibleInterface* iface = f.iface();
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->state().editable);
        // The editing interface is still there on a read-only field, so the call itself has to
        // refuse the change.
        iface->editableTextInterface()->replaceText(0, 2, QStringLiteral("3"));
        QCOMPARE(f.spin->text(), QStringLiteral("12"));
    }

    void spinTextReadWithSelectionCursorAndPlaces()
    {
        SpinFixture f(QStringLiteral("123"));
        // The places checked below are in screen coordinates, so the window has to be on the
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        TSpinEdit* spin = f.spin;
        QAccessibleTextInterface* text = f.iface()->textInterface();
        QVERIFY(text);
        QVERIFY(f.iface()->state().editable);
        QCOMPARE(text->characterCount(), 3);
        QCOMPARE(text->text(1, 3), QStringLiteral("23"));
        // A start beyond the end gives an empty text; the offsets are not swapped.
        QCOMPARE(text->text(2, 1), QString());

        // The first argument is the number of the selection; the field has at most one, number 0.
        // From 1 to 3, with the end excluded, selects "23".
        text->setSelection(0, 1, 3);
        QCOMPARE(text->selectionCount(), 1);
        // Starts from values that no selection has, so a call that leaves them untouched fails the
        // comparisons.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 3);
        QCOMPARE(spin->selectedText(), QStringLiteral("23"));
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);

        text->setCursorPosition(1);
        QCOMPARE(text->cursorPosition(), 1);
        QCOMPARE(spin->cursorPosition(), 1);

        // Each character lies right of the one before it, inside the field, in screen coordinates.
        const QRect fieldOnScreen(spin->mapToGlobal(QPoint(0, 0)), spin->size());
        // Lower than any real position, so the first character passes the comparison as well.
        int previousLeft = std::numeric_limits<int>::min();
        for (int i = 0; i < 3; ++i) {
            const QRect place = text->characterRect(i);
            QVERIFY2(fieldOnScreen.contains(place.center()), qPrintable(QString::number(i)));
            QVERIFY(place.width() > 0);
            QVERIFY(place.left() > previousLeft);
            previousLeft = place.left();
            // The way back from place to offset. The point lies one pixel inside the character's
            // left edge, clear of the border with the one before it.
            QCOMPARE(text->offsetAtPoint(QPoint(place.left() + 1, place.center().y())), i);
        }
        // The characters have offsets 0 to 2, so 3 is the place after the last one and has no
        // rectangle.
        QCOMPARE(text->characterRect(3), QRect());
        // 50 pixels to the right of and below the field's corner there is no character, which is
        // told by -1.
        QCOMPARE(text->offsetAtPoint(fieldOnScreen.bottomRight() + QPoint(50, 50)), -1);
    }
};

// Starts a full QApplication, which widgets need before the first of them is created.
QTEST_MAIN(TestAccessibleControls)
#include "test_accessiblecontrols.moc"
