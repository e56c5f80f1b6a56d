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

xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    const ReplyPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

// Puts the file name on the drag's source window while a drag runs. Qt's drag names one window
// of its own as the source (the window that owns the selection XdndSelection from the drag's
// start); targets answer it there too (XdndStatus). The name is put there on the first event
// the drag's loop handles, before Qt can tell any target of the drag.
class SourceWindowWatch : public QAbstractNativeEventFilter {
public:
    SourceWindowWatch(xcb_connection_t* c, DirectSaveData& data) : m_connection(c), m_data(&data) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_data)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const Atoms& a = atoms(m_connection);
        xcb_window_t window = XCB_WINDOW_NONE;
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t*>(event)->type == a.status)
            window = reinterpret_cast<const xcb_client_message_event_t*>(event)->window;
        else if (m_data->sourceWindow() == 0)
            window = selectionOwner(m_connection, a.selection);
        if (window != XCB_WINDOW_NONE && window != m_data->sourceWindow()) {
            const QByteArray& name = m_data->fileName();
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, a.directSave, a.textPlain, 8,
                                static_cast<std::uint32_t>(name.size()), name.constData());
            xcb_flush(m_connection);
            m_data->setSourceWindow(window);
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    QPointer<DirectSaveData> m_data;
};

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
    const Atoms& a = atoms(c);
    QByteArray uri = propertyText(c, m_sourceWindow, a.directSave);
    // Some targets (pcmanfm) write the text as a C string, with a NUL byte at its end: the URI
    // ends before it.
    if (const qsizetype end = uri.indexOf('\0'); end >= 0)
        uri.truncate(end);
    if (uri == m_fileName || !uri.contains(':'))
        return QByteArray(1, 'F');
    char answer = 'E';
    if (!guard([&] { answer = m_save(uri); }))
        return QByteArray(1, answer);
    if (answer == 'S') {
        m_answer = answer;
        xcb_delete_property(c, m_sourceWindow, a.directSave);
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
