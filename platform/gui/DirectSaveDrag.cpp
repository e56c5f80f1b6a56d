#include "platform/gui/DirectSaveDrag.h"

#include "platform/gui/ExceptionGuard.h"

#include <QAbstractNativeEventFilter>
#include <QDrag>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Gui {
namespace {

// Qt's own connection to the X server; null on any other platform.
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(qstrlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The atoms of the protocol, interned once per program.
struct Atoms {
    xcb_atom_t directSave, textPlain, selection, status;
};

const Atoms& atoms(xcb_connection_t* c)
{
    static const Atoms a{atom(c, "XdndDirectSave0"), atom(c, "text/plain"), atom(c, "XdndSelection"),
                         atom(c, "XdndStatus")};
    return a;
}

// The property's text on window, as the target left it.
QByteArray propertyText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    constexpr std::uint32_t MaxLongs = 4096; // 16 KiB: a URI of any folder
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxLongs),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The URI a target wrote on the source window for the file, where it wants it; empty while the
// property holds anything else (the file name, nothing).
QByteArray targetUri(xcb_connection_t* c, xcb_window_t window, const QByteArray& fileName)
{
    QByteArray text = propertyText(c, window, atoms(c).directSave);
    // Some targets (pcmanfm) write the text as a C string, with a NUL byte at its end: the URI
    // ends before it.
    if (const qsizetype end = text.indexOf('\0'); end >= 0)
        text.truncate(end);
    if (text == fileName || !text.contains(':'))
        return {};
    return text;
}

void putFileName(xcb_connection_t* c, xcb_window_t window, const QByteArray& name)
{
    const Atoms& a = atoms(c);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.directSave, a.textPlain, 8,
                        static_cast<std::uint32_t>(name.size()), name.constData());
    xcb_flush(c);
}

xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    const ReplyPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// Puts the file name on the drag's source window while a drag runs, and keeps it there until a
// target names its folder. Qt's drag names one window of its own as the source (the window that
// owns the selection XdndSelection from the drag's start); targets answer it there too
// (XdndStatus). The name is put there on the first event the drag's loop handles, before Qt can
// tell any target of the drag.
//
// A target may ask for the direct save while the drag still moves: pcmanfm does over a place
// that is no folder (its side pane), takes an answer then for the end of the save, empties the
// property and finishes the drop, so that the real drop finds no name. Such a request, made
// before the target has named its folder, is refused as one for a type the drag does not hold.
// A name that a target takes away is put back before the drag tells a target anything more: on
// each answer to a place (XdndStatus), each such request and the button's release, which drops.
// (Qt's window does not keep to the property changes it may hear of, so they cannot tell.)
class SourceWindowWatch : public QAbstractNativeEventFilter {
public:
    SourceWindowWatch(xcb_connection_t* c, DirectSaveData& data) : m_connection(c), m_data(&data) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_data)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const Atoms& a = atoms(m_connection);
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            if (request->selection != a.selection || request->target != a.directSave || named())
                return false;
            refuse(*request);
            return true;
        }
        if (isButtonRelease(*event)) {
            named();
            return false;
        }
        xcb_window_t window = XCB_WINDOW_NONE;
        if (type == XCB_CLIENT_MESSAGE && reinterpret_cast<const xcb_client_message_event_t*>(event)->type == a.status)
            window = reinterpret_cast<const xcb_client_message_event_t*>(event)->window;
        else if (m_window == XCB_WINDOW_NONE)
            window = selectionOwner(m_connection, a.selection);
        if (window == XCB_WINDOW_NONE)
            return false;
        if (window != m_window) {
            m_window = window;
            putFileName(m_connection, window, m_data->fileName());
            m_data->setSourceWindow(window);
        } else {
            named();
        }
        return false;
    }

private:
    // A button's release, as the core protocol or the input extension (which Qt uses) tells it.
    static bool isButtonRelease(const xcb_generic_event_t& event)
    {
        const int type = event.response_type & 0x7F;
        if (type == XCB_BUTTON_RELEASE)
            return true;
        constexpr std::uint16_t InputButtonRelease = 5; // XI_ButtonRelease
        return type == XCB_GE_GENERIC &&
               reinterpret_cast<const xcb_ge_generic_event_t&>(event).event_type == InputButtonRelease;
    }

    // Whether a target has named the file's place: its URI on the source window. Until then the
    // file name is put back whenever it is gone.
    bool named()
    {
        if (m_named || m_window == XCB_WINDOW_NONE)
            return m_named;
        const QByteArray& name = m_data->fileName();
        if (!targetUri(m_connection, m_window, name).isEmpty())
            m_named = true;
        else if (propertyText(m_connection, m_window, atoms(m_connection).directSave) != name)
            putFileName(m_connection, m_window, name);
        return m_named;
    }

    // Answers the request as one for a type the drag does not hold.
    void refuse(const xcb_selection_request_event_t& request)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_ATOM_NONE;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    QPointer<DirectSaveData> m_data;
    xcb_window_t m_window = XCB_WINDOW_NONE; // the window that carries the file name
    bool m_named = false;                    // a target has written its URI there
};

} // namespace

const QString DirectSaveData::Format = QStringLiteral("XdndDirectSave0");

DirectSaveData::DirectSaveData(QByteArray fileName, Save save)
    : m_fileName(std::move(fileName))
    , m_save(std::move(save))
{
}

bool DirectSaveData::available()
{
    return xConnection() != nullptr;
}

QStringList DirectSaveData::formats() const
{
    QStringList types = QMimeData::formats();
    if (available())
        types.prepend(Format);
    return types;
}

bool DirectSaveData::hasFormat(const QString& type) const
{
    return (type == Format && available()) || QMimeData::hasFormat(type);
}

QVariant DirectSaveData::retrieveData(const QString& type, QMetaType metaType) const
{
    if (type != Format)
        return QMimeData::retrieveData(type, metaType);
    xcb_connection_t* c = xConnection();
    if (m_answer == 'S' || !c || m_sourceWindow == 0 || !m_save)
        return QByteArray(1, m_answer == 'S' ? 'S' : 'F');
    const QByteArray uri = targetUri(c, m_sourceWindow, m_fileName);
    if (uri.isEmpty())
        return QByteArray(1, 'F');
    char answer = 'E';
    if (!guard([&] { answer = m_save(uri); }))
        return QByteArray(1, answer);
    if (answer == 'S') {
        m_answer = answer;
        xcb_delete_property(c, m_sourceWindow, atoms(c).directSave);
        xcb_flush(c);
    }
    return QByteArray(1, answer);
}

Qt::DropAction execDrag(QDrag& drag, Qt::DropActions actions)
{
    auto* data = qobject_cast<DirectSaveData*>(drag.mimeData());
    xcb_connection_t* c = xConnection();
    if (!data || !c)
        return drag.exec(actions);
    SourceWindowWatch watch(c, *data);
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    const Qt::DropAction result = drag.exec(actions);
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    return result;
}

} // namespace Gui
