#include "SPLASH.h"

#include "CubePicture.h"
#include "FormLook.h"
#include "LinkLabel.h"
#include "Maker.h"
#include "Platform.h"
#include "ProgramName.h"
#include "Shell.h"
#include "TLMDLEDLabel.h"
#include "TaskbarEntry.h"
#include "WindowFont.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

TSplashForm* SplashForm = nullptr;

namespace {

const QColor kFrame = Qt::black;
const QColor kNameColour = Qt::black;
const QColor kNoticeColour(128, 0, 0); // maroon
constexpr QSize kSplashClientSize(470, 191);

// The background picture: the orange field with a one-pixel frame along its edges.
QImage backgroundPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kFormColor);
    QPainter p(&image);
    p.setPen(kFrame);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

} // namespace

// An ordinary window without a frame, not a splash screen: panels leave those out, and the
// program's taskbar entry is this window's while it is up.
TSplashForm::TSplashForm(int minimumTime, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Counting starts while the window is being made, before it is shown.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the splash's time is a minimum.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(minimumTime);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
    Timer1->start();

    SetFormLook(this, kSplashClientSize);
    // What its taskbar entry shows, and the name assistive technology reads for it.
    setWindowTitle(ProgramName());
    setWindowIcon(QIcon(QStringLiteral(":/kvilton.png")));
    // The splash going away must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    CentreOnScreen(this);

    // Back to front.
    Image1 = new QLabel(this);
    Image1->setGeometry(QRect(QPoint(0, 0), kSplashClientSize));
    Image1->setPixmap(QPixmap::fromImage(backgroundPicture(kSplashClientSize)));
    Image1->setAccessibleName(QStringLiteral("Фон"));
    Image1->setAccessibleDescription(QStringLiteral("Оранжевое поле в чёрной рамке"));

    Image2 = new QLabel(this);
    Image2->setGeometry(2, 2, 180, 185);
    Image2->setPixmap(QPixmap::fromImage(CubePicture(Image2->size())));
    DescribeCubePicture(Image2);

    Label1 = MakeLabel(this, {176, 6, 286, 24}, Maker::fullName(), WindowFont(20, true), kNameColour);
    Label3 = MakeLabel<LinkLabel>(this, {230, 46, 160, 20}, QUrl(Maker::homeSite()).host(), WindowFont(16));
    connect(Label3, &LinkLabel::clicked, this, &TSplashForm::Label3Click);
    Label4 = MakeLabel(this, {302, 78, 32, 13}, QStringLiteral("2002 г"), WindowFont());

    LMDLEDLabel1 = new TLMDLEDLabel(this);
    LMDLEDLabel1->setGeometry(277, 137, 185, 30);
    LMDLEDLabel1->setCaption(QStringLiteral("LOADING..."));

    Label2 = MakeLabel(this, {258, 170, 204, 13}, Maker::legalNotice(), WindowFont(), kNoticeColour);
}

TSplashForm::~TSplashForm()
{
    if (SplashForm == this)
        SplashForm = nullptr;
}

void TSplashForm::Timer1Timer()
{
    Timer1->stop();
}

bool TSplashForm::FormCloseQuery()
{
    return !Timer1->isActive();
}

void TSplashForm::FormHide()
{
    // Hidden as far as the taskbar goes, though it stays on the screen until its time is up.
    RemoveTaskbarEntry(this);
    while (!FormCloseQuery())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TSplashForm::Label3Click()
{
    Platform::shell().open(Maker::homeSite());
}

void TSplashForm::setVisible(bool visible)
{
    if (!visible && isVisible())
        FormHide();
    QWidget::setVisible(visible);
}

void TSplashForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

#include "moc_SPLASH.cpp"
