/*
 * Checks the placement arithmetic on plain rectangles and then the behaviour of real windows. Data
 * rows feed PlaceBeside and KeptOnScreen directly; the other tests show a main form, open a window
 * from it or beside it, and look at where that window stands or which key closes it. One TestHome
 * serves the whole run and is made before the first form. The window tests point the globals Form1
 * and Form3 at objects local to the test, and set them back to null at the end because those
 * objects die with it.
 */
#include "ApplicationTestMain.h"
#include "HelpWindow.h"
#include "TSpinEdit.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

// The windows added beside the main one: where they open, that they stay whole on the screen and
// keep the place the user gave them, and the keys that close them.
class TestPlacement : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> home;

    // The available area leaves out panels and taskbars and need not start at 0, 0, so positions
    // below are reckoned from its corners.
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The main window in the screen's top left corner, so that the screen has room on its right.
    std::unique_ptr<TForm1> mainWindowAtTheLeft()
    {
        auto form = std::make_unique<TForm1>();
        // A plain pointer to a form that the caller owns: the caller sets Form1 to null before its
        // unique_ptr destroys the form.
        Form1 = form.get();
        form->show();
        form->move(screenArea().topLeft());
        QApplication::setActiveWindow(form.get());
        return form;
    }

    // Frames are compared, not client areas, so a title bar or border that leaves the screen or
    // overlaps the main window fails too. A failed check returns from this helper alone; the
    // caller's next statements still run.
    static void verifyBeside(const QWidget* window, const QWidget* main)
    {
        const QRect frame = window->frameGeometry();
        QVERIFY2(screenArea().contains(frame), qPrintable(window->windowTitle()));
        QVERIFY2(!frame.intersects(main->frameGeometry()), qPrintable(window->windowTitle()));
    }

private slots:
    void initTestCase()
    {
        // Made here, not with the test object, because a "-datatags" run ends the program without
        // destroying that object, and the home's destructor would not run.
        home = std::make_unique<TestHome>();
        QVERIFY(home->isValid());
    }

    void cleanupTestCase() { home.reset(); }

    // Every row gives the window at 0, 0, so the rows vary it by size alone; the expected place
    // follows from the main window and the screen.
    void placeBeside_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");

        const QRect screen(0, 0, 1280, 1024);
        const QRect centred(430, 287, 421, 450);
        // The main window's right edge is 430 + 421 = 851, and the gap makes it 859; 859 + 209 =
        // 1068 still fits in 1280.
        QTest::newRow("room on the right: right of it, 8 pixels away, tops level")
            << QRect(0, 0, 209, 140) << QSize(209, 140) << centred << screen << QRect(859, 287, 209, 140);
        // 859 + 421 = 1280 leaves nothing on the right, so x is 859 - 8 - 209 = 642.
        QTest::newRow("main window at the right edge: left of it")
            << QRect(0, 0, 209, 140) << QSize(209, 140) << QRect(859, 287, 421, 450) << screen
            << QRect(642, 287, 209, 140);
        // Neither side has room, so y is 100 + 450 + 8 = 558.
        QTest::newRow("main window filling the width: below it")
            << QRect(0, 0, 209, 140) << QSize(209, 140) << QRect(0, 100, 1280, 450) << screen
            << QRect(0, 558, 209, 140);
        // Below, the window would end at 1008 + 140 = 1148, past 1024, so y is 500 - 8 - 140 =
        // 352.
        QTest::newRow("main window filling the width at the bottom: above it")
            << QRect(0, 0, 209, 140) << QSize(209, 140) << QRect(0, 500, 1280, 500) << screen
            << QRect(0, 352, 209, 140);
        // With tops level it would end at 950 + 140 = 1090, so y becomes 1024 - 140 = 884 while x
        // keeps the gap.
        QTest::newRow("beside it but for the screen's bottom: moved up to stand whole")
            << QRect(0, 0, 209, 140) << QSize(209, 140) << QRect(430, 950, 421, 74) << screen
            << QRect(859, 884, 209, 140);
        // The right offers 1280 - 859 = 421 pixels, less than 562 but more than the least width of
        // 302, so the width shrinks to 421 and the height stays 390. The left offers 422, yet the
        // right is expected.
        QTest::newRow("the preview too wide for either side: made narrower on the right")
            << QRect(0, 0, 562, 390) << QSize(302, 180) << centred << screen << QRect(859, 287, 421, 390);
        // At the screen's right edge x is 1280 - 500 = 780, which overlaps the main window by 320
        // columns; at the left edge it would be 400.
        QTest::newRow("no room anywhere, not to be made smaller: where it covers the least")
            << QRect(0, 0, 500, 500) << QSize(500, 500) << QRect(100, 100, 1000, 800) << screen
            << QRect(780, 100, 500, 500);
        QTest::newRow("larger than the screen: its top left at the screen's")
            << QRect(0, 0, 1400, 1100) << QSize(1400, 1100) << centred << screen << QRect(0, 0, 1400, 1100);
        // The main window starts at the screen's own corner: 48 + 421 + 8 = 477.
        QTest::newRow("a screen that does not start at 0, 0 (a panel on the left and top)")
            << QRect(0, 0, 209, 140) << QSize(209, 140) << QRect(48, 30, 421, 450) << QRect(48, 30, 800, 570)
            << QRect(477, 30, 209, 140);
    }

    void placeBeside()
    {
        QFETCH(QRect, window);
        QFETCH(QSize, least);
        QFETCH(QRect, main);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        QCOMPARE(PlaceBeside(window, least, main, screen), expected);
    }

    void keptOnScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("whole already: stays") << QRect(10, 10, 100, 100) << QRect(10, 10, 100, 100);
        QTest::newRow("off the left and top") << QRect(-50, -20, 100, 100) << QRect(0, 0, 100, 100);
        // The far edges limit the corner to 800 - 100 = 700 and 600 - 100 = 500.
        QTest::newRow("off the right and bottom") << QRect(750, 550, 100, 100) << QRect(700, 500, 100, 100);
    }

    void keptOnScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, expected);
        QCOMPARE(KeptOnScreen(window, QRect(0, 0, 800, 600)), expected);
    }

    // Each added window opens whole on the screen, beside the main window and off its controls.
    void windowsOpenBesideTheMainWindow()
    {
        auto form = mainWindowAtTheLeft();
        form->N12->trigger();
        QVERIFY(form->Form4->isVisible());
        verifyBeside(form->Form4, form.get());

        // Declared after the form, its parent, so it is destroyed first; the other way round the
        // form would delete an object on the stack.
        TForm3 preview(form.get());
        Form3 = &preview;
        form->N1->trigger();
        QVERIFY(preview.isVisible());
        verifyBeside(&preview, form.get());
        // Made narrower to fit, never below its least size.
        QVERIFY(preview.width() >= preview.minimumWidth());
        preview.hide();
        Form3 = nullptr;

        HelpWindow help;
        QApplication::setActiveWindow(form.get());
        help.showContents();
        QVERIFY(help.isVisible());
        verifyBeside(&help, form.get());
        Form1 = nullptr;
    }

    // Where the user moved a window is where it comes back, as long as that is on the screen.
    void aMovedWindowComesBackWhereItWasLeft()
    {
        auto form = mainWindowAtTheLeft();
        TForm4* numbering = form->Form4;
        form->N12->trigger();
        const QPoint moved = screenArea().topLeft() + QPoint(450, 300);
        numbering->move(moved);
        numbering->close();
        QVERIFY(!numbering->isVisible());
        form->N12->trigger();
        QCOMPARE(numbering->pos(), moved);

        // Left partly off the screen (a screen taken away, a smaller resolution): back whole.
        numbering->move(screenArea().bottomRight() - QPoint(50, 40));
        numbering->close();
        form->N12->trigger();
        // bottomRight() is the last pixel inside the area, so the move left at most 51 by 41
        // pixels of the window on the screen.
        QVERIFY(screenArea().contains(numbering->frameGeometry()));
        Form1 = nullptr;
    }

    void escapeCloses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("the numbering window, from its field") << QStringLiteral("numbering");
        QTest::newRow("the preview, from its list") << QStringLiteral("preview");
        QTest::newRow("the help") << QStringLiteral("help");
    }

    void escapeCloses()
    {
        QFETCH(QString, window);
        auto form = mainWindowAtTheLeft();
        TForm3 preview(form.get());
        Form3 = &preview;
        HelpWindow help;
        QWidget* shown = nullptr;
        QWidget* typedInto = nullptr;
        if (window == QLatin1String("numbering")) {
            form->N12->trigger();
            shown = form->Form4;
            typedInto = form->Form4->SpinEdit1;
        } else if (window == QLatin1String("preview")) {
            form->N1->trigger();
            shown = &preview;
            typedInto = preview.ListView1;
        } else {
            help.showContents();
            shown = &help;
            typedInto = &help;
        }
        QVERIFY(shown->isVisible());
        // The key goes to the inner field or list where there is one, so the window must close
        // even when a child has the key first.
        QTest::keyClick(typedInto, Qt::Key_Escape);
        QVERIFY(!shown->isVisible());
        Form3 = nullptr;
        Form1 = nullptr;
    }

    void enterTakesTheNumbering_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<QString>("text");
        QTest::newRow("a first number, Enter")
            << QStringLiteral("5") << int(Qt::Key_Return) << qint64(5) << QStringLiteral("5");
        QTest::newRow("a first number, the keypad's Enter")
            << QStringLiteral("12") << int(Qt::Key_Enter) << qint64(12) << QStringLiteral("12");
        // 2000000000 still fits a signed 32-bit integer, so this row tests the limit and not an
        // overflow.
        QTest::newRow("a number above the most: taken as the most, and so written")
            << QStringLiteral("2000000000") << int(Qt::Key_Return) << qint64(1000000000)
            << QStringLiteral("1000000000");
    }

    // Enter in the numbering window takes what is typed and closes the window; the field does not
    // refuse it with a beep there.
    void enterTakesTheNumbering()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(qint64, first);
        QFETCH(QString, text);
        auto form = mainWindowAtTheLeft();
        TForm4* numbering = form->Form4;
        form->N12->trigger();
        QSignalSpy refused(numbering->SpinEdit1, &TSpinEdit::keyRefused);
        // With the old text selected, the typed digits replace it instead of joining it.
        numbering->SpinEdit1->selectAll();
        QTest::keyClicks(numbering->SpinEdit1, typed);
        // The keypad's Enter carries the keypad modifier, as a real key press does.
        QTest::keyClick(numbering->SpinEdit1, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!numbering->isVisible());
        QCOMPARE(refused.count(), 0);
        QCOMPARE(numbering->Value().first, first);
        // The field must show the number taken, so a lowered value cannot leave the typed digits
        // standing.
        QCOMPARE(numbering->SpinEdit1->text(), text);
        Form1 = nullptr;
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestPlacement)

#include "test_placement.moc"
