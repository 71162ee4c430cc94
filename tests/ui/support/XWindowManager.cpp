/*
 * Acts as a small window manager over xcb. The constructor publishes the work area on the root
 * window, claims the manager's role and only then starts a thread, which answers the map and
 * configure requests of other clients. Windows stay direct children of the root and no title bar
 * is drawn: the bar is only space kept above the window, which Map and Configure leave and Frames
 * adds back. The caller's thread and the manager's share the connection, which xcb allows, while
 * framed belongs to the manager's thread alone.
 */
#include "support/XWindowManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <utility>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// An xcb reply, freed when it goes.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// A null reply is fine here: the pointer stays empty and nothing is freed.
template <typename Reply>
Owned<Reply> Own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

}  // namespace

XWindowManager::XWindowManager(const std::string& display, int panelHeight, int titleBarHeight)
    : titleBarHeight(titleBarHeight)
{
    connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        ADD_FAILURE() << "no connection to the X server " << display;
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    root = screen->root;
    // The panel only shortens the height: a screen 600 high with a panel of 40 leaves 560.
    workArea = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels - panelHeight);
    frameExtents = Atom("_NET_FRAME_EXTENTS");
    const uint32_t area[] = {0, 0, static_cast<uint32_t>(workArea.width()), static_cast<uint32_t>(workArea.height())};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4, area);
    const uint32_t supported[] = {Atom("_NET_WORKAREA"), frameExtents};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 2, supported);
    // With this mask the server sends other clients' map and configure requests here instead of
    // carrying them out. It grants the mask to one client at a time, so a refusal means that a
    // manager is already there.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    if (auto* refused = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &events))) {
        std::free(refused);
        ADD_FAILURE() << "another window manager runs on " << display;
        return;
    }
    // Started last, as the thread reads the root and the atom set above without a lock.
    manager = std::thread([this] { Manage(); });
}

XWindowManager::~XWindowManager()
{
    // The manager's wait for the next event ends with the connection.
    if (manager.joinable()) {
        // Shutting the socket down makes xcb_wait_for_event return null, which ends Manage. The
        // connection itself is freed only after the join, since the thread uses it until then.
        shutdown(xcb_get_file_descriptor(connection), SHUT_RDWR);
        manager.join();
    }
    xcb_disconnect(connection);
}

uint32_t XWindowManager::Atom(const char* name)
{
    // The 0 asks the server to create the atom when no client has named it yet.
    auto reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : uint32_t{XCB_ATOM_NONE};
}

void XWindowManager::Manage()
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto owned = Own(event);
        // The top bit only marks an event sent by another client, so it is masked off.
        if ((event->response_type & 0x7f) == XCB_MAP_REQUEST) {
            Map(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
        } else if ((event->response_type & 0x7f) == XCB_CONFIGURE_REQUEST) {
            const auto* asked = reinterpret_cast<xcb_configure_request_event_t*>(event);
            Configure(asked->window, asked->value_mask, asked->x, asked->y, asked->width, asked->height);
        }
        // xcb holds requests back in a buffer; unsent, they would leave the window unmapped while
        // the thread waits for the next event.
        xcb_flush(connection);
    }
}

bool XWindowManager::PlacesItself(uint32_t window)
{
    // WM_NORMAL_HINTS: its flags first, the window's gravity eighteenth.
    constexpr uint32_t cGravityGiven = 1u << 9;
    constexpr int cGravity = 17;
    auto hints = Own(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, cGravity + 1),
        nullptr));
    // The gravity is the value at index 17, so 18 values, 72 bytes, must be there. A missing or
    // shorter property counts as no static gravity.
    if (!hints || xcb_get_property_value_length(hints.get()) < static_cast<int>((cGravity + 1) * sizeof(uint32_t)))
        return false;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
    return (values[0] & cGravityGiven) && values[cGravity] == XCB_GRAVITY_STATIC;
}

void XWindowManager::Map(uint32_t window)
{
    // Only the first map moves the window; hidden and shown again, it would otherwise sink by a
    // title bar each time.
    if (framed.insert(window).second) {
        // In the order left, right, top, bottom: only the top has a width.
        const uint32_t extents[] = {0, 0, static_cast<uint32_t>(titleBarHeight), 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, frameExtents, XCB_ATOM_CARDINAL, 32, 4, extents);
        auto place = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        if (place && !PlacesItself(window)) {
            // The place the window chose becomes its frame's: at y 100 with a title bar of 20, the
            // window goes to 120. The server does not redirect the manager's own requests, so this
            // takes effect directly.
            const uint32_t below[] = {static_cast<uint32_t>(place->y + titleBarHeight)};
            xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_Y, below);
        }
    }
    xcb_map_window(connection, window);
}

// Carries out a request for a new place or size, with y moved below the title bar once the window
// is framed.
void XWindowManager::Configure(uint32_t window, uint16_t mask, int x, int y, int width, int height)
{
    const int title = framed.count(window) && !PlacesItself(window) ? titleBarHeight : 0;
    uint32_t values[4];
    int count = 0;
    uint16_t done = 0;
    // The protocol wants the values packed in the order of their mask bits, which is the order
    // here. A request for y and height alone fills values[0] and values[1].
    for (const auto& [field, value] : {std::pair{XCB_CONFIG_WINDOW_X, x}, std::pair{XCB_CONFIG_WINDOW_Y, y + title},
                                      std::pair{XCB_CONFIG_WINDOW_WIDTH, width},
                                      std::pair{XCB_CONFIG_WINDOW_HEIGHT, height}})
        if (mask & field) {
            values[count++] = static_cast<uint32_t>(value);
            // The mask sent on names only the fields filled in; bits for the border or stacking
            // would make xcb read values that are not there.
            done = static_cast<uint16_t>(done | field);
        }
    xcb_configure_window(connection, window, done, values);
}

std::string XWindowManager::Title(uint32_t window)
{
    auto name = Own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 256), nullptr));
    if (!name)
        return {};
    // The property's text has no closing zero, so its length is passed along.
    return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                       static_cast<size_t>(xcb_get_property_value_length(name.get())));
}

std::vector<QRect> XWindowManager::Frames(const std::string& title)
{
    std::vector<QRect> frames;
    auto tree = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return frames;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto shown = Own(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, windows[i]), nullptr));
        // A window can vanish between the query and this reply, hence the null check. Those with
        // override_redirect, such as menus, bypass the manager and have no frame.
        if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE || shown->override_redirect || Title(windows[i]) != title)
            continue;
        if (auto place = Own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, windows[i]), nullptr)))
            frames.emplace_back(place->x, place->y - titleBarHeight, place->width, place->height + titleBarHeight);
    }
    return frames;
}
