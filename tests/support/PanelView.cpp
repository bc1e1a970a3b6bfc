/*
 * Asks an X server about its windows over a private connection and turns the answers into Qt
 * values. Most questions go through one reader of 32-bit properties, whose results serve as window
 * lists or are translated into atom names. The taskbar rule combines these answers, looking up the
 * chain of owner windows for one that already has an entry. A failed connection leaves connection_
 * null, and the public queries then return empty or zero values. Each query is a round trip to the
 * server, so a window may change or vanish between two of them.
 */
#include "PanelView.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// XCB allocates its replies with malloc, so they must be released with free() and not with delete.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
// Frees the reply on every way out of a function. A null reply, which XCB gives on an error, is
// simply not freed.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The ICCCM's iconic state, as WM_CHANGE_STATE asks for it.
constexpr std::uint32_t kIconicState = 3;
// A chain of transient windows longer than this is taken for a loop.
constexpr int kLongestTransientChain = 16;

} // namespace

PanelView::PanelView()
{
    int screenNumber = 0;
    // xcb_connect() does not return null on failure: the object must be tested for an error, and
    // disconnected even then to free it.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screen number comes from DISPLAY: ":0.1" gives 1, so the iterator moves on once. When
    // rem reaches 0, there is no such screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    // Stored only once the screen is known, so a non-null connection_ also means that root_ is
    // set.
    connection_ = connection;
    root_ = screens.data->root;
}

PanelView::~PanelView()
{
    if (connection_)
        xcb_disconnect(connection_);
}

// Needs a connection; the callers test for it first. The 0 asks the server to create the atom if
// it does not exist yet, so NONE is returned only when the request fails.
std::uint32_t PanelView::atom(const char* name) const
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

QByteArray PanelView::atomName(std::uint32_t atom) const
{
    const ReplyPtr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, so its length is passed, and the bytes are
    // copied before the reply is freed.
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Reads a list of 32-bit values. A missing property, another type or format, a vanished window and
// a missing connection all give an empty list, so callers cannot tell these apart.
QList<std::uint32_t> PanelView::property(Window window, const char* name, std::uint32_t type) const
{
    QList<std::uint32_t> values;
    if (!connection_)
        return values;
    // The length is counted in units of four bytes, so at most 4096 values are read.
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(name), type, 0, 4096), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return values;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values << data[i];
    return values;
}

QList<QByteArray> PanelView::atomNames(Window window, const char* name) const
{
    QList<QByteArray> names;
    for (std::uint32_t a : property(window, name, XCB_ATOM_ATOM))
        names << atomName(a);
    return names;
}

QRect PanelView::place(Window window) const
{
    if (!connection_)
        return {};
    const ReplyPtr<xcb_get_geometry_reply_t> size(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // The geometry's own position is relative to the parent, which may be a window manager's
    // frame. Translating the point 0,0 of the window to the root gives its place on the screen.
    const ReplyPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!size || !at)
        return {};
    return QRect(at->dst_x, at->dst_y, size->width, size->height);
}

bool PanelView::windowManagerRuns() const
{
    const QList<std::uint32_t> check = property(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    // Without a connection the list is empty, so the answer is false.
    return !check.isEmpty() && check.first() != 0;
}

QList<PanelView::Window> PanelView::clients() const
{
    return property(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
}

PanelView::Window PanelView::activeWindow() const
{
    const QList<std::uint32_t> active = property(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.isEmpty() ? 0 : active.first();
}

QString PanelView::title(Window window) const
{
    if (!connection_)
        return {};
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), utf8, 0, 4096), nullptr));
    // A title is text in units of 8 bits, which property() would reject, so it is read here
    // directly.
    if (!reply || reply->format != 8 || reply->type != utf8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QList<QByteArray> PanelView::windowTypes(Window window) const
{
    return atomNames(window, "_NET_WM_WINDOW_TYPE");
}

QList<QByteArray> PanelView::states(Window window) const
{
    return atomNames(window, "_NET_WM_STATE");
}

// Decides whether a window gets an entry by its own hints first, then by its owners. For a dialog
// B transient for a main window A, A has an entry and B gets none; if A skips the taskbar, B gets
// its own.
bool PanelView::hasEntry(Window window, const QList<Window>& clients, int depth) const
{
    if (depth > kLongestTransientChain || !clients.contains(window) ||
        states(window).contains("_NET_WM_STATE_SKIP_TASKBAR"))
        return false;
    // A window that names no type passes this test.
    for (const QByteArray& type : windowTypes(window)) {
        if (type == "_NET_WM_WINDOW_TYPE_DOCK" || type == "_NET_WM_WINDOW_TYPE_DESKTOP" ||
            type == "_NET_WM_WINDOW_TYPE_TOOLBAR" || type == "_NET_WM_WINDOW_TYPE_MENU" ||
            type == "_NET_WM_WINDOW_TYPE_SPLASH")
            return false;
    }
    // A window transient for one that has an entry, however far up, goes with that one.
    Window at = window;
    for (int i = 0; i < kLongestTransientChain; ++i) {
        const QList<std::uint32_t> owner = property(at, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
        // The chain ends at a window with no owner, with owner 0, or naming itself.
        if (owner.isEmpty() || owner.first() == 0 || owner.first() == at)
            break;
        at = owner.first();
        // Each owner is judged by the full rule. One without an entry does not end the search,
        // because a window further up may have one.
        if (hasEntry(at, clients, depth + 1))
            return false;
    }
    return true;
}

QList<PanelView::Window> PanelView::taskbarEntries() const
{
    // Read once, so that all windows are checked against the same list.
    const QList<Window> managed = clients();
    QList<Window> entries;
    for (Window w : managed) {
        if (hasEntry(w, managed, 0))
            entries << w;
    }
    return entries;
}

void PanelView::askToMinimise(Window window) const
{
    if (!connection_)
        return;
    xcb_client_message_event_t event;
    // Zeroed so that the unused data fields do not carry stray memory to the server.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_CHANGE_STATE");
    event.data.data32[0] = kIconicState;
    // Sent to the root with the substructure masks, which is how a window manager receives such
    // requests; the window concerned is named inside the event.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // Sends the buffered request now. Nothing waits for the window manager, so the window may
    // still be shown on return.
    xcb_flush(connection_);
}
