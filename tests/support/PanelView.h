#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

// The windows of an X display as a panel sees them: it reads the hints that the programs and the
// window manager set, through a connection of its own. Which windows get a taskbar entry follows
// the rules of tint2 (and of most panels): every window the window manager manages, except those
// whose state says to skip the taskbar, those of the types a panel leaves out (docks, desktops,
// toolbars, menus, splash screens) and those transient for a window that has an entry already.
class PanelView
{
public:
    using Window = std::uint32_t;

    // Connects to the display that DISPLAY names.
    PanelView();
    ~PanelView();
    PanelView(const PanelView&) = delete;
    PanelView& operator=(const PanelView&) = delete;

    bool isConnected() const { return connection_ != nullptr; }
    // A window manager that follows the desktop hints is running.
    bool windowManagerRuns() const;

    // The windows the window manager manages, oldest first (the root's _NET_CLIENT_LIST).
    QList<Window> clients() const;
    // Those of the clients that a panel shows an entry for, in the same order.
    QList<Window> taskbarEntries() const;
    // The window the window manager holds active, or 0.
    Window activeWindow() const;

    // The title a panel shows for a window (_NET_WM_NAME).
    QString title(Window window) const;
    // The names of the atoms of a window's _NET_WM_WINDOW_TYPE and _NET_WM_STATE.
    QList<QByteArray> windowTypes(Window window) const;
    QList<QByteArray> states(Window window) const;
    // Where a window's inside stands on the screen, as the window manager placed it.
    QRect place(Window window) const;

    // Asks the window manager to minimise a window, as a pager or the window's own minimise
    // button does (WM_CHANGE_STATE with the iconic state).
    void askToMinimise(Window window) const;

private:
    std::uint32_t atom(const char* name) const;
    QByteArray atomName(std::uint32_t atom) const;
    QList<std::uint32_t> property(Window window, const char* name, std::uint32_t type) const;
    QList<QByteArray> atomNames(Window window, const char* name) const;
    bool hasEntry(Window window, const QList<Window>& clients, int depth) const;

    xcb_connection_t* connection_ = nullptr;
    Window root_ = 0;
};
