/*
 * Builds a small window of fixed size with a picture, rows of text, three links and a closing
 * button. The constructor makes and wires everything: a table ties each link to its hint and its
 * three handlers. A click hands an address to Platform::shell(), while entering and leaving only
 * recolour the link's text. Showing and hiding both pass through setVisible(), which settles the
 * place and the keyboard focus before the base class acts.
 */
#include "Unit2.h"

#include "CubePicture.h"
#include "FormLook.h"
#include "KvVersion.h"
#include "LinkLabel.h"
#include "Maker.h"
#include "Platform.h"
#include "ProgramName.h"
#include "Shell.h"
#include "TSPCButton.h"
#include "WindowFont.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QPixmap>

TForm2* Form2 = nullptr;

namespace {

// Both the rows' first colour and the one the leave handlers put back, so a link looks the same
// before and after hovering.
const QColor kText = Qt::black;
const QColor kHoveredLink(0, 0, 255);
constexpr QSize kInformationClientSize(313, 135);
constexpr int kInformationButtonContrast = 60;
// A link's hint shows once the mouse has rested on it this long, and goes after the second time.
constexpr int kHintPause = 500;
constexpr int kHintHidePause = 2500;

} // namespace

TForm2::TForm2(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Информация"));
    SetFormLook(this, kInformationClientSize);
    // Closing this window hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 129, 135);
    Image1->setPixmap(QPixmap::fromImage(CubePicture(Image1->size())));
    DescribeCubePicture(Image1);

    const QFont font = WindowFont();
    LabelProgram =
        MakeLabel(this, {136, 0, 124, 13}, QStringLiteral("Автор: ") + Maker::fullName(), font, kText);
    // In the window-text colour, unlike the black rows.
    Label10 = MakeLabel(this, {136, 15, 99, 13}, ProgramName(), WindowFont(11, true));
    LabelVer = MakeLabel(this, {136, 29, 58, 13}, QStringLiteral("Версия: ") + QLatin1String(kVersionText),
                         font, kText);
    LabelYear = MakeLabel(this, {136, 43, 48, 13}, QStringLiteral("Год: 2002"), font, kText);

    Label1 = MakeLabel<LinkLabel>(this, {136, 56, 118, 13}, QStringLiteral("E-mail: ") + Maker::email(), font,
                                  kText);
    // The widest row: 136 + 177 = 313, the client width, so it has no room to grow to the right.
    Label2 = MakeLabel<LinkLabel>(this, {136, 72, 177, 13}, QStringLiteral("WWW: ") + Maker::homeSite(), font,
                                  kText);
    Label3 = MakeLabel<LinkLabel>(this, {136, 88, 165, 13}, QStringLiteral("WWW: ") + Maker::labSite(), font,
                                  kText);
    // The table may go when the constructor ends, since connect() keeps its own copies of the
    // member pointers.
    const struct
    {
        LinkLabel* link;
        QString hint;
        void (TForm2::*click)();
        void (TForm2::*enter)();
        void (TForm2::*leave)();
    } links[] = {
        {Label1, QStringLiteral("Почта"), &TForm2::Label1Click, &TForm2::Label1MouseEnter,
         &TForm2::Label1MouseLeave},
        {Label2, Maker::homeSiteHint(), &TForm2::Label2Click, &TForm2::Label2MouseEnter,
         &TForm2::Label2MouseLeave},
        {Label3, Maker::labSiteHint(), &TForm2::Label3Click, &TForm2::Label3MouseEnter,
         &TForm2::Label3MouseLeave},
    };
    for (const auto& l : links) {
        l.link->setHint(l.hint, kHintPause, kHintHidePause);
        connect(l.link, &LinkLabel::clicked, this, l.click);
        connect(l.link, &LinkLabel::entered, this, l.enter);
        connect(l.link, &LinkLabel::left, this, l.leave);
    }

    SPCButton1 = new TSPCButton(this);
    // The last link ends at 88 + 13 = 101 and the button at 106 + 25 = 131, within the height of
    // 135.
    SPCButton1->setGeometry(176, 106, 89, 25);
    SPCButton1->setCaption(QStringLiteral("ЗАКРЫТЬ"));
    SPCButton1->setFaceColor(kFormColor);
    SPCButton1->setBorderContrast(kInformationButtonContrast);
    connect(SPCButton1, &TSPCButton::clicked, this, &TForm2::SPCButton1Click);
}

TForm2::~TForm2()
{
    // Another instance may be the one Form2 points to; destroying this one must not clear that
    // pointer.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::setVisible(bool visible)
{
    // Nothing resets the flag, so a later showing keeps the place where the user left the window.
    if (visible && !placed_) {
        placed_ = true;
        CentreOnScreen(this);
    }
    // Hidden while active, it leaves the main window active; a Wayland compositor would leave
    // the keyboard with no window.
    if (!visible && isVisible())
        GiveFocusBack(this, parentWidget());
    // Comes last: the centring is done before the window appears, and the test above needs
    // isVisible() to tell the old state.
    QWidget::setVisible(visible);
}

void TForm2::Label1Click()
{
    // The scheme makes the bare address a link for a mail program; the row's own "E-mail: " is
    // only for reading.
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
    SetTextColor(Label1, kHoveredLink);
}

void TForm2::Label2MouseEnter()
{
    SetTextColor(Label2, kHoveredLink);
}

void TForm2::Label3MouseEnter()
{
    SetTextColor(Label3, kHoveredLink);
}

void TForm2::Label1MouseLeave()
{
    SetTextColor(Label1, kText);
}

void TForm2::Label2MouseLeave()
{
    SetTextColor(Label2, kText);
}

void TForm2::Label3MouseLeave()
{
    SetTextColor(Label3, kText);
}

void TForm2::SPCButton1Click()
{
    // An accepted close hides the window through setVisible(false), so the focus is given back
    // here too.
    close();
}

#include "moc_Unit2.cpp"
