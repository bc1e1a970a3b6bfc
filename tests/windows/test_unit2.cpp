/*
 * Checks the small information window from outside: its flags, size, picture, text rows, links,
 * hints, and how it hides and comes back. Each test function builds its own Fixture, so no window
 * or recorded address carries over from one test or data row to the next. Input goes straight to
 * the widgets as enter, leave and mouse events, and the outcome is read from label palettes, the
 * tooltip and the list of opened addresses kept by the recorders. Tests that need a visible window
 * call showBoth first; those about fixed properties leave the window hidden.
 */
#include "CubePicture.h"
#include "LinkLabel.h"
#include "Maker.h"
#include "Recorders.h"
#include "TSPCButton.h"
#include "TextInk.h"
#include "Unit2.h"
#include "WindowFont.h"

#include "WidgetEvents.h"
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <QTest>
#include <QToolTip>

namespace {

const QColor Orange(255, 153, 0);
const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);

// Turns the name in a data row into the label of this form. The tables cannot hold the pointer
// itself, because the data functions run before the test function has built its form.
QLabel* labelNamed(TForm2& form, const QString& name)
{
    // These strings must match the "name" column of rows_data and links_data exactly. A new row
    // there needs an entry here, or the lookup ends in null.
    const QList<std::pair<QString, QLabel*>> labels = {
        {QStringLiteral("LabelProgram"), form.LabelProgram},
        {QStringLiteral("Label10"), form.Label10},
        {QStringLiteral("LabelVer"), form.LabelVer},
        {QStringLiteral("LabelYear"), form.LabelYear},
        {QStringLiteral("Label1"), form.Label1},
        {QStringLiteral("Label2"), form.Label2},
        {QStringLiteral("Label3"), form.Label3},
    };
    for (const auto& [labelName, label] : labels) {
        if (labelName == name)
            return label;
    }
    return nullptr;
}

QColor textColour(const QLabel* label)
{
    // QLabel paints plain text with the WindowText role, so this sees only colours set through the
    // palette. A colour given by a style sheet could go unnoticed.
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data.
class TestUnit2 : public QObject
{
    Q_OBJECT
private:
    // The information window as start-up makes it: hidden, belonging to the main window.
    struct Fixture
    {
        // Members are destroyed in reverse order, so the recorders are made before the windows and
        // outlive them. Keep this one first.
        Recorders recorders;
        QWidget mainWindow;
        // The main window owns the form and deletes it with itself, so the fixture has no delete
        // of its own.
        TForm2* form = new TForm2(&mainWindow);

        void showBoth()
        {
            mainWindow.resize(400, 300);
            mainWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
            showForm();
        }
        // As the main window's ABOUT button does.
        void showForm()
        {
            // show() does nothing to a window that is already visible, so raise() and
            // activateWindow() are what bring it forward on a second call.
            form->show();
            form->raise();
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowExposed(form));
        }
    };

private slots:
    void window()
    {
        Fixture f;
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Информация"));
        // A widget with a parent is normally drawn inside it. The window type in the flags keeps
        // this one separate while the parent still owns it.
        QVERIFY(f.form->isWindow());
        QCOMPARE(f.form->parentWidget(), &f.mainWindow);
        const Qt::WindowFlags flags = f.form->windowFlags();
        // Qt::Tool is made of several bits shared with other window types, so the type is masked
        // out and compared whole. A plain bit test would also pass for a dialog.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        QCOMPARE(f.form->size(), QSize(313, 135));
        QCOMPARE(f.form->minimumSize(), QSize(313, 135));
        QCOMPARE(f.form->maximumSize(), QSize(313, 135));
        // With this attribute off, Qt leaves the window out when it decides whether the last
        // window has closed and the application should quit.
        QVERIFY(!f.form->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(f.form->font().pixelSize(), 11);
        QCOMPARE(f.form->font().family(), WindowFont().family());

        const QImage image = f.form->grab().toImage();
        QCOMPARE(image.pixelColor(131, 130).toRgb(), Orange); // between the picture and the texts
        // Right of the button, which ends at x = 176 + 89 = 265, and below the last text row,
        // which ends at y = 88 + 13 = 101, so only background can be here.
        QCOMPARE(image.pixelColor(310, 130).toRgb(), Orange);
    }

    void picture()
    {
        Fixture f;
        QCOMPARE(f.form->Image1->geometry(), QRect(0, 0, 129, 135));
        // The expected picture is drawn at the label's own size, so the two images can be compared
        // pixel for pixel without scaling.
        QCOMPARE(f.form->Image1->pixmap().toImage(), CubePicture(QSize(129, 135)));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("link");
        QTest::newRow("maker") << "LabelProgram" << QRect(136, 0, 124, 13) << "Автор: " + Maker::fullName()
                               << false << false;
        QTest::newRow("program name") << "Label10" << QRect(136, 15, 99, 13) << "Квилтон" << true << false;
        QTest::newRow("version") << "LabelVer" << QRect(136, 29, 58, 13) << "Версия: 2.0" << false << false;
        QTest::newRow("year") << "LabelYear" << QRect(136, 43, 48, 13) << "Год: 2002" << false << false;
        QTest::newRow("e-mail") << "Label1" << QRect(136, 56, 118, 13) << "E-mail: " + Maker::email() << false
                                << true;
        // This is the widest row: 136 + 177 = 313 reaches exactly the right edge of the window, so
        // its box cannot grow without widening the form.
        QTest::newRow("personal site")
            << "Label2" << QRect(136, 72, 177, 13) << "WWW: " + Maker::homeSite() << false << true;
        QTest::newRow("laboratory site")
            << "Label3" << QRect(136, 88, 165, 13) << "WWW: " + Maker::labSite() << false << true;
    }
    void rows()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(bool, link);
        Fixture f;
        const QLabel* label = labelNamed(*f.form, name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), 11);
        QCOMPARE(label->font().family(), WindowFont().family());
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->font().underline(), link);
        QCOMPARE(label->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The program's name keeps the window-text colour; the other rows are black.
        QCOMPARE(textColour(label), bold ? QApplication::palette().color(QPalette::WindowText) : Black);
        // The text's ink fits its box, so nothing of it is cut off.
        QVERIFY2(InkRight(text, label->font()) < geometry.width(), qPrintable(text));
    }

    void closeButton()
    {
        Fixture f;
        const TSPCButton* button = f.form->SPCButton1;
        QCOMPARE(button->geometry(), QRect(176, 106, 89, 25));
        QCOMPARE(button->caption(), QStringLiteral("ЗАКРЫТЬ"));
        QCOMPARE(button->faceColor(), Orange);
        QCOMPARE(button->borderContrast(), 60);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }

    void closeButtonHidesTheWindow()
    {
        Fixture f;
        f.showBoth();
        // QPointer becomes null when its object is deleted, so checking it first proves that the
        // window was hidden and not destroyed before f.form is used again.
        const QPointer<TForm2> form(f.form);
        QTest::mouseClick(f.form->SPCButton1, Qt::LeftButton, {}, QPoint(40, 12));
        QVERIFY(form);
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.mainWindow.isVisible());
        QVERIFY(f.recorders.shell->opened.isEmpty());
    }

    void closeBoxHidesTheWindow()
    {
        Fixture f;
        f.showBoth();
        const QPointer<TForm2> form(f.form);
        // close() returns true only if the window accepted the close event.
        QVERIFY(f.form->close());
        QVERIFY(form);
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.mainWindow.isVisible());
        // And it comes back as often as wanted.
        f.showForm();
        QVERIFY(f.form->isVisible());
    }

    void shownTwiceIsOneWindow()
    {
        Fixture f;
        f.showBoth();
        f.showForm();
        QVERIFY(f.form->isVisible());
        int informationWindows = 0;
        // topLevelWidgets() lists hidden windows too, so a second form would be counted even if it
        // were never shown. The cast gives null for other widgets, and each match adds one.
        for (QWidget* w : QApplication::topLevelWidgets())
            informationWindows += qobject_cast<TForm2*>(w) != nullptr;
        QCOMPARE(informationWindows, 1);
    }

    void centredFirstThenWhereLeft()
    {
        Fixture f;
        f.showBoth();
        const QRect screen = f.form->screen()->geometry();
        // Centring uses the whole screen, taskbar included, with integer division. On a 1920 by
        // 1080 screen at the origin it gives (1607 / 2, 945 / 2) = (803, 472).
        QCOMPARE(f.form->pos(), QPoint(screen.left() + (screen.width() - 313) / 2,
                                       screen.top() + (screen.height() - 135) / 2));
        const QPoint left(screen.left() + 10, screen.top() + 20);
        f.form->move(left);
        // Hiding and showing again must not repeat the centring, so the position set by hand has
        // to survive.
        f.form->hide();
        f.showForm();
        QCOMPARE(f.form->pos(), left);
    }

    // One table serves three tests, each of which fetches only the columns it needs. The address
    // is what must be opened, so the e-mail row carries a mailto: prefix that its visible text
    // lacks.
    void links_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("hint");
        QTest::newRow("e-mail opens a new message") << "Label1"
                                                    << "mailto:" + Maker::email() << "Почта";
        QTest::newRow("personal site") << "Label2" << Maker::homeSite() << Maker::homeSiteHint();
        QTest::newRow("laboratory site") << "Label3" << Maker::labSite() << Maker::labSiteHint();
    }

    void linkTurnsBlueWhileHovered_data() { links_data(); }
    void linkTurnsBlueWhileHovered()
    {
        QFETCH(QString, name);
        Fixture f;
        f.showBoth();
        QLabel* label = labelNamed(*f.form, name);
        QCOMPARE(textColour(label), Black);
        SendEnter(label);
        QCOMPARE(textColour(label), Blue);
        SendLeave(label);
        QCOMPARE(textColour(label), Black);
        QVERIFY(f.recorders.shell->opened.isEmpty());
    }

    void clickOpensTheAddress_data() { links_data(); }
    void clickOpensTheAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        Fixture f;
        f.showBoth();
        QLabel* label = labelNamed(*f.form, name);
        SendEnter(label);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
        // Comparing the whole list also proves that one click opens the address once.
        QCOMPARE(f.recorders.shell->opened, QStringList{address});
        QVERIFY(f.form->isVisible());
    }

    void noClickWithoutAPressAndReleaseOnTheLink()
    {
        Fixture f;
        f.showBoth();
        // Released away from the link it was pressed on.
        SendMouse(f.form->Label2, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        // The labels are 13 high, so y = 40 lies well below the link.
        SendMouse(f.form->Label2, QEvent::MouseButtonRelease, {5, 40}, Qt::LeftButton, Qt::NoButton);
        // Released on a link it was not pressed on.
        SendMouse(f.form->Label3, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
        // Other buttons.
        QTest::mouseClick(f.form->Label1, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseClick(f.form->Label1, Qt::MiddleButton, {}, QPoint(5, 5));
        QVERIFY(f.recorders.shell->opened.isEmpty());
    }

    void hintShowsAfterResting_data() { links_data(); }
    void hintShowsAfterResting()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        Fixture f;
        f.showBoth();
        QLabel* label = labelNamed(*f.form, name);
        SendEnter(label);
        // The hint comes after a pause and may take a moment to go, so both checks poll until the
        // state is reached or the time limit runs out.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), hint);
        SendLeave(label);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void noHintWhenTheMouseMovesOn()
    {
        Fixture f;
        f.showBoth();
        // Leaving at once must cancel the pending hint; otherwise it would appear during the wait
        // below.
        SendEnter(f.form->Label2);
        SendLeave(f.form->Label2);
        QTest::qWait(800); // longer than the hint's pause
        QVERIFY(!QToolTip::isVisible());
    }

    void handlersByName()
    {
        Fixture f;
        // The handlers are called directly on a hidden form, so they must work without any mouse
        // event or shown window.
        f.form->Label3MouseEnter();
        QCOMPARE(textColour(f.form->Label3), Blue);
        f.form->Label3MouseLeave();
        QCOMPARE(textColour(f.form->Label3), Black);
        f.form->Label1Click();
        f.form->Label2Click();
        f.form->Label3Click();
        // The list keeps the order of the calls, so swapped addresses would fail here too.
        QCOMPARE(f.recorders.shell->opened,
                 (QStringList{"mailto:" + Maker::email(), Maker::homeSite(), Maker::labSite()}));
    }

    void instanceGoesWithTheWindow()
    {
        Fixture f;
        // The fixture does not set this global, so the test does. Deleting the form must reset it
        // to null, and also takes the form off its parent's child list, so the main window does
        // not delete it again.
        Form2 = f.form;
        delete f.form;
        QCOMPARE(Form2, nullptr);
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestUnit2)
#include "test_unit2.moc"
