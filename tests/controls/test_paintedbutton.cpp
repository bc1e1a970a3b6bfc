/*
 * Runs one set of checks over TLbSpeedButton and TSPCButton through their common base,
 * PaintedButton. Each data function supplies the kind as text, and a Fixture turns it into a
 * button inside a window of its own, so no state passes from one test to the next. The tests then
 * send synthetic events or call the click and hold methods directly. They judge the result by the
 * clicked signal, by the down and held state, and in several cases by grabbed images, which ties
 * what is drawn to that state.
 */
#include "PaintedButton.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "WidgetEvents.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// What both painted buttons get from their base, row by row for each of them: the press, the
// click and what a click's handler may do, and no keyboard at all.
class TestPaintedButton : public QObject
{
    Q_OBJECT
private:
    struct Fixture
    {
        // Made by the member initializer, so the window exists before the constructor body passes
        // it on as the button's parent.
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        // Not owned here: the window is the parent and deletes the button with itself, so this
        // pointer dangles once the window is reset.
        PaintedButton* button;
        explicit Fixture(const QString& kind)
        {
            // Any other text falls through to TSPCButton, so a new row in addKinds needs a branch
            // here or it tests the wrong class.
            if (kind == QStringLiteral("TLbSpeedButton"))
                button = new TLbSpeedButton(QStringLiteral("ВЫПОЛНИТЬ"), window.get());
            else
                button = new TSPCButton(window.get());
            window->resize(200, 100);
            // The button covers x 0 to 99 and y 0 to 24 in its own coordinates. The tests' points
            // follow from that: (10, 10) is inside, (10, -4) is above it and (150, 10) is to its
            // right.
            button->setGeometry(20, 30, 100, 25);
            window->show();
        }
    };

    static void addKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("TLbSpeedButton") << "TLbSpeedButton";
        QTest::newRow("TSPCButton") << "TSPCButton";
    }

    static void press(PaintedButton* button, const QPoint& at = {10, 10})
    {
        // The last two arguments are the button that changed and the buttons held afterwards: left
        // and left for a press, none and left for a move, left and none for a release.
        SendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    static void moveHeld(PaintedButton* button, const QPoint& to)
    {
        SendMouse(button, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    static void release(PaintedButton* button, const QPoint& at = {10, 10})
    {
        SendMouse(button, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

private slots:
    void settings_data() { addKinds(); }
    void settings()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QCOMPARE(f.button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!f.button->isCheckable());
        // With auto-repeat a button held down would emit clicked again and again, and one press
        // would no longer mean one click.
        QVERIFY(!f.button->autoRepeat());
        QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
    }

    void noKeyboardAccess_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        for (const char* kind : {"TLbSpeedButton", "TSPCButton"}) {
            // Two kinds by four keys give eight rows, with the kind in the row name so that a
            // failure tells which button it was.
            QTest::addRow("%s, Space", kind) << kind << int(Qt::Key_Space);
            QTest::addRow("%s, Enter", kind) << kind << int(Qt::Key_Enter);
            QTest::addRow("%s, Return", kind) << kind << int(Qt::Key_Return);
            QTest::addRow("%s, Select", kind) << kind << int(Qt::Key_Select);
        }
    }
    void noKeyboardAccess()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        Fixture f(kind);
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        // Sent straight to the button, as if it had the focus it never takes.
        QKeyEvent keyPress(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(f.button, &keyPress);
        QVERIFY(!f.button->isDown());
        // An ignored key event is passed on to the parent widget, so it ends unaccepted if neither
        // the button nor its window took it.
        QVERIFY(!keyPress.isAccepted());
        // Qt's own buttons click on the release of Space, not on its press, so the clicks are
        // counted after both events.
        QKeyEvent keyRelease(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(f.button, &keyRelease);
        QCOMPARE(clicked.count(), 0);
    }

    void captionMakesNoMnemonic_data() { addKinds(); }
    void captionMakesNoMnemonic()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        f.button->setCaption(QStringLiteral("&Ok"));
        QCOMPARE(f.button->caption(), QStringLiteral("&Ok"));
        // Qt makes Alt+O the shortcut of a button whose text is "&Ok". The caption has to keep its
        // ampersand without that happening.
        QVERIFY(f.button->shortcut().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        // Sent to the window, since a mnemonic works without its button having the focus.
        QTest::keyClick(f.window.get(), Qt::Key_O, Qt::AltModifier);
        QCOMPARE(clicked.count(), 0);
    }

    void leaveAndComeBackWhileHeld_data() { addKinds(); }
    void leaveAndComeBackWhileHeld()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        const QImage raised = f.button->grab().toImage();
        press(f.button);
        const QImage pressed = f.button->grab().toImage();
        // Without this difference the image comparisons below would also pass for a button that is
        // drawn the same in both states.
        QVERIFY(pressed != raised);
        // Four pixels above the top edge with the left button still held: the button rises, but
        // the press is not over.
        moveHeld(f.button, {10, -4});
        QVERIFY(!f.button->isDown());
        QCOMPARE(f.button->grab().toImage(), raised);
        // Back inside, at another point than the one pressed, the same press takes hold again and
        // can still end in a click.
        moveHeld(f.button, {11, 11});
        QVERIFY(f.button->isDown());
        QCOMPARE(f.button->grab().toImage(), pressed);
        release(f.button, {11, 11});
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!f.button->isDown());
    }

    void releasedAfterLeavingIsNoClick_data() { addKinds(); }
    void releasedAfterLeavingIsNoClick()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        press(f.button);
        moveHeld(f.button, {150, 10});
        release(f.button, {150, 10});
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!f.button->isDown());
        // A move after the release presses nothing.
        moveHeld(f.button, {10, 10});
        QVERIFY(!f.button->isDown());
    }

    void handlerRunsDrawnPressed_data() { addKinds(); }
    void handlerRunsDrawnPressed()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        press(f.button);
        const QImage pressed = f.button->grab().toImage();
        release(f.button);
        // Both reference images come from a complete press and release made before the handler is
        // connected, so this trial click leaves inHandler empty.
        const QImage raised = f.button->grab().toImage();
        QImage inHandler;
        connect(f.button, &PaintedButton::clicked, this, [&] { inHandler = f.button->grab().toImage(); });
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(inHandler, pressed);
        QCOMPARE(f.button->grab().toImage(), raised);
    }

    // The click itself, as other ways of pressing the button than the mouse will use it.
    void pressAndClickRunsTheHandlerDrawnPressed_data() { addKinds(); }
    void pressAndClickRunsTheHandlerDrawnPressed()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        int clicks = 0;
        bool downInHandler = false;
        connect(f.button, &PaintedButton::clicked, this, [&] {
            ++clicks;
            downInHandler = f.button->isDown();
        });
        f.button->pressAndClick();
        QCOMPARE(clicks, 1);
        QVERIFY(downInHandler);
        QVERIFY(!f.button->isDown());
        // A click must not toggle the button: it is not checkable, and its checked state stays
        // off.
        QVERIFY(!f.button->isChecked());
    }

    // A click whose work goes on after its handler returns holds the button down: drawn pressed
    // until the hold is let go, and then raised.
    void aHoldKeepsTheButtonPressedPastItsClick_data() { addKinds(); }
    void aHoldKeepsTheButtonPressedPastItsClick()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        const QImage raised = f.button->grab().toImage();
        // The button is its own receiver, so holdDown runs directly inside the emission, before
        // the click has finished.
        connect(f.button, &PaintedButton::clicked, f.button, &PaintedButton::holdDown);
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        // The mouse has been released by now, so it is the hold that keeps the button down.
        QVERIFY(f.button->isDown());
        QVERIFY(f.button->heldDown());
        const QImage pressed = f.button->grab().toImage();
        QVERIFY(pressed != raised);
        // The mouse pressed again, moved away and released over another place raises nothing.
        press(f.button);
        moveHeld(f.button, {150, 10});
        QVERIFY(f.button->isDown());
        release(f.button, {150, 10});
        QVERIFY(f.button->isDown());
        QCOMPARE(f.button->grab().toImage(), pressed);

        f.button->releaseHold();

        QVERIFY(!f.button->isDown());
        QVERIFY(!f.button->heldDown());
        QCOMPARE(f.button->grab().toImage(), raised);
    }

    // A hold let go within the click (its work ended at once) leaves the button pressed for the
    // click's other handlers, and raised after them.
    void aHoldLetGoWithinTheClickRaisesAfterIt_data() { addKinds(); }
    void aHoldLetGoWithinTheClickRaisesAfterIt()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        // Handlers run in the order they were connected, so the hold is taken and let go before
        // the second handler looks at the button.
        connect(f.button, &PaintedButton::clicked, this, [&] {
            f.button->holdDown();
            f.button->releaseHold();
        });
        bool downInTheNextHandler = false;
        connect(f.button, &PaintedButton::clicked, this, [&] { downInTheNextHandler = f.button->isDown(); });
        f.button->pressAndClick();
        QVERIFY(downInTheNextHandler);
        QVERIFY(!f.button->isDown());
    }

    // Hiding the button ends a hold as it ends a press: shown again, it is raised.
    void hidingEndsAHold_data() { addKinds(); }
    void hidingEndsAHold()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.button->holdDown();
        QVERIFY(f.button->isDown());
        // It is the window that is hidden, not the button, which gets its hide event as a child.
        f.window->hide();
        f.window->show();
        QVERIFY(!f.button->isDown());
        QVERIFY(!f.button->heldDown());
        // Work that ends after the hide still lets go of its hold. With no hold left, the call
        // must change nothing.
        f.button->releaseHold();
        QVERIFY(!f.button->isDown());
    }

    void handlerHidesTheWindow_data() { addKinds(); }
    void handlerHidesTheWindow()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        connect(f.button, &PaintedButton::clicked, f.window.get(), &QWidget::hide);
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!f.window->isVisible());
        // Shown again, because a down state left over from the interrupted click would reappear
        // here.
        f.window->show();
        QVERIFY(!f.button->isDown());
    }

    void handlerDeletesTheWindow_data() { addKinds(); }
    void handlerDeletesTheWindow()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        // The guarded pointer turns null when the button is deleted, whereas f.button would keep
        // the old address.
        const QPointer<PaintedButton> button(f.button);
        // The button dies while it is still emitting clicked, so the code that runs after the
        // signal must not touch its members.
        connect(f.button, &PaintedButton::clicked, this, [&] { f.window.reset(); });
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(button.isNull());
    }

    void doubleClickIsOneClick_data() { addKinds(); }
    void doubleClickIsOneClick()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        // What a double click delivers to a widget: press, release, double click, release.
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseDClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        // The second press arrives as a double-click event. It does not press the button, so the
        // release after it adds no second click.
        QVERIFY(!f.button->isDown());
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!f.button->isDown());
    }

    void pressCutShortByHidingNeverComesBack_data() { addKinds(); }
    void pressCutShortByHidingNeverComesBack()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy clicked(f.button, &PaintedButton::clicked);
        press(f.button);
        f.window->hide();
        // Checked before the window is shown again: the hiding itself ends the press.
        QVERIFY(!f.button->isDown());
        f.window->show();
        // Moves and a release that arrive late, with the left button still held, press nothing.
        moveHeld(f.button, {12, 12});
        QVERIFY(!f.button->isDown());
        release(f.button, {12, 12});
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!f.button->isDown());
    }
};

QTEST_MAIN(TestPaintedButton)
#include "test_paintedbutton.moc"
