#include "FormLook.h"

#include "WindowFont.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

void SetFormLook(QWidget* form)
{
    form->setFont(WindowFont());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, kFormColor);
    // Labels in the window-text colour (the prefix's and suffix's, the program's name) stand on
    // the fixed orange, whatever the theme's window colour.
    KeepReadable(palette, QPalette::WindowText, kFormColor);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

void SetFormLook(QWidget* form, const QSize& clientSize)
{
    SetFormLook(form);
    form->setFixedSize(clientSize);
}

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size();
    window->move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
                 area.top() + std::max(0, (area.height() - frame.height()) / 2));
}

void SetTextColor(QWidget* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void SetFieldColors(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

void NameByLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    // Qt's item views take no name from their label; they are given its text.
    if (qobject_cast<QAbstractItemView*>(control))
        control->setAccessibleName(label->text());
}

void PlaceLabel(QLabel* label, const QRect& geometry, const QFont& font, const QColor& color)
{
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    if (color.isValid())
        SetTextColor(label, color);
}

namespace {

// One channel of a colour as light, linear, per WCAG's relative luminance.
double LinearChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * LinearChannel(rgb.red()) + 0.7152 * LinearChannel(rgb.green()) +
           0.0722 * LinearChannel(rgb.blue());
}

// The room between a window placed beside the main one and the main window's frame.
constexpr int kBesideGap = 8;

qint64 Area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    // A colour that lets the ground through (a placeholder's) reads as what it makes on it.
    QColor seen = a.toRgb();
    if (seen.alpha() < 255) {
        const QColor ground = b.toRgb();
        const double alpha = seen.alphaF();
        seen = QColor::fromRgbF(float(seen.redF() * alpha + ground.redF() * (1 - alpha)),
                                float(seen.greenF() * alpha + ground.greenF() * (1 - alpha)),
                                float(seen.blueF() * alpha + ground.blueF() * (1 - alpha)));
    }
    const double la = Luminance(seen);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& color, const QColor& ground)
{
    if (ContrastRatio(color, ground) >= kLeastTextContrast)
        return color;
    const QColor black = Qt::black;
    return ContrastRatio(black, ground) >= kLeastTextContrast ? black : QColor(Qt::white);
}

void KeepReadable(QPalette& palette, QPalette::ColorRole role, const QColor& ground)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, ReadableOn(palette.color(group, role), ground));
}

QRect KeptOnScreen(const QRect& window, const QRect& screen)
{
    QRect kept = window;
    const int left = std::max(screen.left(), std::min(window.left(), screen.right() + 1 - window.width()));
    const int top = std::max(screen.top(), std::min(window.top(), screen.bottom() + 1 - window.height()));
    kept.moveTopLeft(QPoint(left, top));
    return kept;
}

QRect PlaceBeside(const QRect& window, const QSize& least, const QRect& main, const QRect& screen)
{
    const QSize size = window.size();
    // Each side: where the window stands there, and the room the screen leaves on that side.
    const struct
    {
        QPoint at;
        QSize room;
    } sides[] = {
        {{main.right() + 1 + kBesideGap, main.top()},
         {screen.right() - main.right() - kBesideGap, screen.height()}},
        {{main.left() - kBesideGap - size.width(), main.top()},
         {main.left() - screen.left() - kBesideGap, screen.height()}},
        {{main.left(), main.bottom() + 1 + kBesideGap},
         {screen.width(), screen.bottom() - main.bottom() - kBesideGap}},
        {{main.left(), main.top() - kBesideGap - size.height()},
         {screen.width(), main.top() - screen.top() - kBesideGap}},
    };
    // Whole where it is.
    for (const auto& side : sides) {
        if (size.width() <= side.room.width() && size.height() <= side.room.height())
            return KeptOnScreen(QRect(side.at, size), screen);
    }
    // Made smaller, where it may be, to the room beside.
    for (int i = 0; i < 4; ++i) {
        const QSize fitted = size.boundedTo(sides[i].room);
        if (fitted.width() < least.width() || fitted.height() < least.height())
            continue;
        QPoint at = sides[i].at;
        if (i == 1)
            at.setX(main.left() - kBesideGap - fitted.width());
        if (i == 3)
            at.setY(main.top() - kBesideGap - fitted.height());
        return KeptOnScreen(QRect(at, fitted), screen);
    }
    // Over the main window, then, where it covers the least of it.
    QRect best;
    qint64 bestCover = -1;
    for (const auto& side : sides) {
        const QRect placed = KeptOnScreen(QRect(side.at, size), screen);
        const qint64 cover = Area(placed.intersected(main));
        if (bestCover < 0 || cover < bestCover) {
            best = placed;
            bestCover = cover;
        }
    }
    return best;
}

namespace {

// The frame a window will have: its own once it has been shown, else the main window's margins
// around its client area, which the same window manager draws alike.
QRect ExpectedFrame(const QWidget* window, const QWidget* main)
{
    const QRect frame = window->frameGeometry();
    if (frame != window->geometry() || !main)
        return frame;
    const QRect mainFrame = main->frameGeometry();
    const QRect mainClient = main->geometry();
    const QMargins margins(mainClient.left() - mainFrame.left(), mainClient.top() - mainFrame.top(),
                           mainFrame.right() - mainClient.right(), mainFrame.bottom() - mainClient.bottom());
    return window->geometry().marginsAdded(margins);
}

} // namespace

void PlaceBesideWindow(QWidget* window, const QWidget* main)
{
    if (!main || !main->isVisible()) {
        CentreOnScreen(window);
        return;
    }
    const QScreen* screen = main->screen();
    if (!screen)
        return;
    const QRect frame = ExpectedFrame(window, main);
    const QSize margins = frame.size() - window->size();
    const QSize least = window->minimumSize() == window->maximumSize()
                            ? frame.size()
                            : window->minimumSizeHint().expandedTo(window->minimumSize()) + margins;
    const QRect placed = PlaceBeside(frame, least, main->frameGeometry(), screen->availableGeometry());
    if (placed.size() != frame.size())
        window->resize(placed.size() - margins);
    window->move(placed.topLeft());
}

void KeepOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect kept = KeptOnScreen(frame, screen->availableGeometry());
    if (kept != frame)
        window->move(kept.topLeft());
}
