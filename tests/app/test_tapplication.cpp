#include "FolderError.h"
#include "Recorders.h"
#include "TApplication.h"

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
        Recorders recorders;
        TApplication::instance()->setTitle(QStringLiteral("Квилтон"));
        Failing widget;
        widget.resize(50, 50);
        widget.show();
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(recorders.messages->shown.size(), 1);
        QCOMPARE(recorders.messages->shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(recorders.messages->shown[0].title, QStringLiteral("Квилтон"));
        QCOMPARE(recorders.messages->shown[0].text, QStringLiteral("Нет места на диске."));

        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(widget.clicks, 2);
        QCOMPARE(recorders.messages->shown.size(), 1);
    }

    // The file list's failures are data; the handler shows them in the windows' words.
    void aFolderErrorIsShownInWords()
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        Recorders recorders;
        TApplication::instance()->setTitle(QStringLiteral("Квилтон"));
        MeetsAGoneFolder widget;
        widget.resize(50, 50);
        widget.show();
        QTest::mouseClick(&widget, Qt::LeftButton);
        QCOMPARE(recorders.messages->shown.size(), 1);
        QCOMPARE(recorders.messages->shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(recorders.messages->shown[0].text,
                 QStringLiteral("Не удаётся перейти в папку \"/home/u/gone\": No such file or directory."));
    }
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestTApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tapplication.moc"
