#include "Unit2.h"

#include "CubePicture.h"
#include "FormLook.h"
#include "Maker.h"
#include "Platform.h"
#include "Shell.h"
#include "TSPCButton.h"
#include "WindowFont.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>

TForm2* Form2 = nullptr;

namespace {

const QColor kText = Qt::black;
const QColor kHoveredLink(0, 0, 255);
constexpr QSize kClientSize(313, 135);
constexpr int kButtonContrast = 60;
// A link's hint shows once the mouse has rested on it this long, and goes after the second time.
constexpr int kHintPause = 500;
constexpr int kHintHidePause = 2500;

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TForm2::TForm2(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Информация"));
    SetFormLook(this, kClientSize);
    // Closing this window hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 129, 135);
    Image1->setPixmap(QPixmap::fromImage(CubePicture(Image1->size())));

    LabelProgram = makeLabel({136, 0, 124, 13}, QStringLiteral("Автор: ") + Maker::fullName());
    Label10 = makeLabel({136, 15, 99, 13}, QStringLiteral("Квилтон"));
    Label10->setFont(WindowFont(11, true)); // in the window-text colour, unlike the black rows
    LabelVer = makeLabel({136, 29, 58, 13}, QStringLiteral("Версия: 2.0"));
    LabelYear = makeLabel({136, 43, 48, 13}, QStringLiteral("Год: 2002"));
    for (QLabel* label : {LabelProgram, LabelVer, LabelYear})
        setTextColour(label, kText);

    Label1 = makeLink({136, 56, 118, 13}, QStringLiteral("E-mail: ") + Maker::email());
    Label2 = makeLink({136, 72, 177, 13}, QStringLiteral("WWW: ") + Maker::homeSite());
    Label3 = makeLink({136, 88, 165, 13}, QStringLiteral("WWW: ") + Maker::labSite());
    links_ = {
        {Label1, QStringLiteral("Почта"), &TForm2::Label1Click, &TForm2::Label1MouseEnter,
         &TForm2::Label1MouseLeave},
        {Label2, Maker::homeSiteHint(), &TForm2::Label2Click, &TForm2::Label2MouseEnter,
         &TForm2::Label2MouseLeave},
        {Label3, Maker::labSiteHint(), &TForm2::Label3Click, &TForm2::Label3MouseEnter,
         &TForm2::Label3MouseLeave},
    };

    SPCButton1 = new TSPCButton(this);
    SPCButton1->setGeometry(176, 106, 89, 25);
    SPCButton1->setCaption(QStringLiteral("ЗАКРЫТЬ"));
    SPCButton1->setFaceColor(kFormColor);
    SPCButton1->setBorderContrast(kButtonContrast);
    connect(SPCButton1, &TSPCButton::clicked, this, &TForm2::SPCButton1Click);

    hintTimer_.setSingleShot(true);
    hintTimer_.setInterval(kHintPause);
    connect(&hintTimer_, &QTimer::timeout, this, &TForm2::showHint);
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

QLabel* TForm2::makeLabel(const QRect& geometry, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* TForm2::makeLink(const QRect& geometry, const QString& text)
{
    QLabel* label = makeLabel(geometry, text);
    setTextColour(label, kText);
    QFont font = WindowFont();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

void TForm2::setVisible(bool visible)
{
    if (visible && !placed_) {
        placed_ = true;
        CentreOnScreen(this);
    }
    QWidget::setVisible(visible);
}

const TForm2::Link* TForm2::linkOf(QObject* object) const
{
    for (const Link& link : links_) {
        if (link.label == object)
            return &link;
    }
    return nullptr;
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    const Link* link = linkOf(watched);
    if (!link)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        (this->*link->enter)();
        hintLink_ = link;
        hintTimer_.start();
        break;
    case QEvent::Leave:
        hideHint();
        (this->*link->leave)();
        break;
    case QEvent::MouseButtonPress:
        hideHint();
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressedLink_ = link->label;
        break;
    case QEvent::MouseButtonRelease: {
        // A click is a press and a release of the left button on the same link.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const bool clicked =
            pressedLink_ == link->label && link->label->rect().contains(mouse->position().toPoint());
        pressedLink_ = nullptr;
        if (clicked)
            (this->*link->click)();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::showHint()
{
    if (hintLink_)
        QToolTip::showText(QCursor::pos(), hintLink_->hint, hintLink_->label, QRect(), kHintHidePause);
}

void TForm2::hideHint()
{
    hintTimer_.stop();
    if (hintLink_) {
        hintLink_ = nullptr;
        QToolTip::hideText();
    }
}

void TForm2::Label1Click()
{
    Platform::shell().open(QStringLiteral("mailto:") + Maker::email());
}

void TForm2::Label2Click()
{
    Platform::shell().open(Maker::homeSite());
}

void TForm2::Label3Click()
{
    Platform::shell().open(Maker::labSite());
}

void TForm2::Label1MouseEnter()
{
    setTextColour(Label1, kHoveredLink);
}

void TForm2::Label2MouseEnter()
{
    setTextColour(Label2, kHoveredLink);
}

void TForm2::Label3MouseEnter()
{
    setTextColour(Label3, kHoveredLink);
}

void TForm2::Label1MouseLeave()
{
    setTextColour(Label1, kText);
}

void TForm2::Label2MouseLeave()
{
    setTextColour(Label2, kText);
}

void TForm2::Label3MouseLeave()
{
    setTextColour(Label3, kText);
}

void TForm2::SPCButton1Click()
{
    close();
}
