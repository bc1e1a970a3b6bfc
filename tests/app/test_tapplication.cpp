/*
 * Clicks on widgets whose handlers throw, and checks that the exception ends up as one message to
 * the user instead of coming out of the click. Recorders keeps the messages in a list, where the
 * tests read their kind, title and text; the title is the one set on the application. A second
 * click then shows that events are still delivered after a failure, and that a painted button does
 * not stay pressed.
 */
#include "ApplicationTestMain.h"
#include "FolderError.h"
#include "Recorders.h"
#include "TApplication.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"

#include <QTest>
#include <QWidget>

#include <cerrno>
#include <clocale>
#include <stdexcept>

namespace {

// A widget whose click handler fails the first time.
class Failing : public QWidget
{
public:
    // Raised before the throw, so the failed first click counts too and the second one passes.
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        if (++clicks == 1)
            throw std::runtime_error("Нет места на диске");
    }
};

// A widget whose click handler meets a folder that the file list cannot enter.
class MeetsAGoneFolder : public QWidget
{
protected:
    // Only the press throws. A simulated click is a press and a release, so one click gives one
    // message.
    void mousePressEvent(QMouseEvent*) override
    {
        throw FolderError(FolderError::Operation::Enter, "/home/u/gone", ENOENT);
    }
};

} // namespace

class TestTApplication : public QObject
{
    Q_OBJECT
private slots:
    void anExceptionInAHandlerIsShownAndTheProgramCarriesOn()
    {
        // Must exist before the click, and is made anew in each test so that its list of messages
        // starts empty.
        Recorders recorders;
        TApplication::instance()->setTitle(QStringLiteral("Квилтон"));
        Failing widget;
        widget.resize(50, 50);
        widget.show();
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(recorders.messages->shown.size(), 1);
        QCOMPARE(recorders.messages->shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(recorders.messages->shown[0].title, QStringLiteral("Квилтон"));
        // The shown text ends with a full stop that the exception's own text does not have.
        QCOMPARE(recorders.messages->shown[0].text, QStringLiteral("Нет места на диске."));

        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(widget.clicks, 2);
        // Still one message: the second click went through without an error.
        QCOMPARE(recorders.messages->shown.size(), 1);
    }

    // The file list's failures are data; the handler shows them in the windows' words.
    void aFolderErrorIsShownInWords()
    {
        // The locale belongs to the whole process and is not set back here, so it also holds for
        // tests that run later.
        std::setlocale(LC_ALL, "C.UTF-8");
        Recorders recorders;
        TApplication::instance()->setTitle(QStringLiteral("Квилтон"));
        MeetsAGoneFolder widget;
        widget.resize(50, 50);
        widget.show();
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(recorders.messages->shown.size(), 1);
        QCOMPARE(recorders.messages->shown[0].kind, QStringLiteral("critical"));
        // Each part of the error has its place in the sentence: Enter gives the verb, the path
        // stands in quotes, and ENOENT becomes "папка не найдена".
        QCOMPARE(recorders.messages->shown[0].text,
                 QStringLiteral("Не удаётся перейти в папку \"/home/u/gone\": папка не найдена."));
    }

    void aButtonWhoseHandlerFailsComesBackRaised_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("main window's button") << "TLbSpeedButton";
        QTest::newRow("information window's button") << "TSPCButton";
    }
    void aButtonWhoseHandlerFailsComesBackRaised()
    {
        QFETCH(QString, kind);
        Recorders recorders;
        TApplication::instance()->setTitle(QStringLiteral("Квилтон"));
        QWidget window;
        window.resize(200, 100);
        // Both kinds are handled through their common base, so the same checks serve each row. The
        // window is the button's parent and deletes it.
        PaintedButton* button = nullptr;
        if (kind == QStringLiteral("TLbSpeedButton"))
            button = new TLbSpeedButton(QStringLiteral("ВЫПОЛНИТЬ"), &window);
        else
            button = new TSPCButton(&window);
        button->setGeometry(10, 10, 120, 23);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        bool downInHandler = false;
        connect(button, &PaintedButton::clicked, this, [&] {
            // Taken before the throw, so the pressed look is known for the failing click as well.
            downInHandler = button->isDown();
            if (++clicks == 1)
                throw std::runtime_error("Нет места на диске");
        });

        // The point is in the button's own coordinates, so (10, 10) lies inside its 120 by 23
        // pixels wherever the button stands in the window.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(downInHandler);
        QCOMPARE(recorders.messages->shown.size(), 1);
        QCOMPARE(recorders.messages->shown[0].text, QStringLiteral("Нет места на диске."));
        QVERIFY2(!button->isDown(), "the raised look comes back after the failed handler");

        // The program carries on: the next click runs the handler again, drawn pressed.
        downInHandler = false;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks, 2);
        QVERIFY(downInHandler);
        // The same check after a handler that returns normally: the button is raised again on both
        // ways out.
        QVERIFY(!button->isDown());
        QCOMPARE(recorders.messages->shown.size(), 1);
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestTApplication)

#include "test_tapplication.moc"
