/*
 * Asks the X11 window manager to add the skip-taskbar state to a window already shown, by a client
 * message sent to the root window. No answer is awaited, so the state may change after the return.
 */
#include "TaskbarEntry.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc and leaves freeing them to the caller.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// From the desktop hints: a request to add a state, sent by an ordinary application.
constexpr std::uint32_t kAddState = 1;
constexpr std::uint32_t kFromApplication = 1;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 has the server create a missing atom, so XCB_ATOM_NONE comes back only when the
    // request fails.
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void RemoveTaskbarEntry(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers too, without a connection.
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->isVisible())
        return;
    const auto id = xcb_window_t(window->winId());
    // Queried only for the root of the window's own screen, where the message must go.
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree)
        return;

    xcb_client_message_event_t event;
    // Zeroing leaves data32[2], the second state to change, at none.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atom(connection, "_NET_WM_STATE");
    event.data.data32[0] = kAddState;
    event.data.data32[1] = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    event.data.data32[3] = kFromApplication;
    // With these masks the event reaches the window manager, which listens on the root.
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests; unflushed, the message could wait there.
    xcb_flush(connection);
}
