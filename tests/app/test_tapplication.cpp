#include "Recorders.h"
#include "TApplication.h"

#include <QTest>
#include <QWidget>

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
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestTApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tapplication.moc"
