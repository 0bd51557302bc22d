#include "ui/shortcuts/direct_save_x11.h"

#include <QGuiApplication>

#ifdef LUDRA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

const char* const kDirectSaveMimeType = "XdndDirectSave0";

#ifdef LUDRA_HAVE_XCB

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The drag's source window: the owner of the drag's selection while a drag
// of ours runs (the toolkit names that window to the receiver).
xcb_window_t DragWindow(xcb_connection_t* connection)
{
    const xcb_atom_t selection = Atom(connection, "XdndSelection");
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

}  // namespace

bool DirectSaveAvailable()
{
    return Connection() != nullptr;
}

void OfferDirectSaveName(const QString& name)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) return;
    const xcb_window_t window = DragWindow(connection);
    if (window == XCB_WINDOW_NONE) return;
    const QByteArray bytes = name.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, kDirectSaveMimeType),
                        Atom(connection, "text/plain"), 8, uint32_t(bytes.size()), bytes.constData());
    xcb_flush(connection);
}

std::optional<QByteArray> DirectSaveAddress()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) return std::nullopt;
    const xcb_window_t window = DragWindow(connection);
    if (window == XCB_WINDOW_NONE) return std::nullopt;
    // An address longer than 64 KiB is no file address a receiver sends.
    std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, Atom(connection, kDirectSaveMimeType), XCB_GET_PROPERTY_TYPE_ANY,
                         0, 16384),
        nullptr));
    if (!reply || reply->format != 8) return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

void EndDirectSave()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) return;
    const xcb_window_t window = DragWindow(connection);
    if (window == XCB_WINDOW_NONE) return;
    xcb_delete_property(connection, window, Atom(connection, kDirectSaveMimeType));
    xcb_flush(connection);
}

#else

bool DirectSaveAvailable()
{
    return false;
}
void OfferDirectSaveName(const QString&) {}
std::optional<QByteArray> DirectSaveAddress()
{
    return std::nullopt;
}
void EndDirectSave() {}

#endif
