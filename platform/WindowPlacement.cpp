#include "WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The room between a window placed beside the main one and the main window's frame.
constexpr int kBesideGap = 8;

qint64 Area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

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
        // Nothing to stand beside: the middle of the screen.
        if (const QScreen* screen = window->screen()) {
            QRect frame = ExpectedFrame(window, nullptr);
            frame.moveCenter(screen->availableGeometry().center());
            window->move(KeptOnScreen(frame, screen->availableGeometry()).topLeft());
        }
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

namespace {

// Qt's client-side title bar: the buttons' width with their spacing, and the margin at each side.
constexpr int kTitleButtons = 3;
constexpr int kTitleButtonWidth = 18 + 5;
constexpr int kTitleBarMargin = 8 + 5;

} // namespace

bool OnNativeWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void FitTitleBar(QWidget* window)
{
    if (!OnNativeWayland() || window->minimumWidth() != window->maximumWidth())
        return;
    QFont font = QApplication::font();
    font.setBold(true);
    const int buttons = kTitleButtons * kTitleButtonWidth + kTitleBarMargin;
    // Centred, the title needs the buttons' room on both sides.
    const int needed = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 2 * buttons;
    if (window->width() < needed)
        window->setFixedWidth(needed);
}

void GiveFocusBack(const QWidget* window, QWidget* main)
{
    if (!main || !main->isVisible() || !window->isActiveWindow())
        return;
    main->activateWindow();
}

void ShowingBeside(QWidget* window, QWidget* main, bool visible, bool& placed)
{
    if (visible && !placed) {
        placed = true;
        FitTitleBar(window);
        PlaceBesideWindow(window, main);
    } else if (visible) {
        KeepOnScreen(window);
    }
    if (!visible && window->isVisible())
        GiveFocusBack(window, main);
}

bool ClosedByEscape(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    event->accept();
    window->close();
    return true;
}
