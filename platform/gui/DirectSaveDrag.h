#pragma once
#include <QByteArray>
#include <QMimeData>
#include <QStringList>

#include <functional>

class QDrag;

namespace Gui {

// Drag data that also offers X's direct-save protocol ("XdndDirectSave0") when the program
// runs on an X display. The drag's source window carries the plain file name in its property
// XdndDirectSave0 (type text/plain) while the drag runs; a target that speaks the protocol (a
// file manager, dropped on a folder) replaces it with the file URI where it wants the file and
// then asks for the type "XdndDirectSave0". The data's save function then writes the file and
// returns the protocol's answer: 'S' (written), 'F' (not written here: the target may take
// the data's other types and write the file itself) or 'E' (not written: the target does
// nothing more). Every other target gets the data's other types as from any QMimeData.
class DirectSaveData : public QMimeData {
    Q_OBJECT
public:
    using Save = std::function<char(const QByteArray& uri)>;

    // The type and the window property of the protocol.
    static const QString Format;

    DirectSaveData(QByteArray fileName, Save save);

    // Whether the program runs on an X display, the only place where the protocol is offered.
    static bool available();

    const QByteArray& fileName() const { return m_fileName; }
    // The X window that carries the file name for targets (execDrag sets it).
    void setSourceWindow(unsigned window) { m_sourceWindow = window; }
    unsigned sourceWindow() const { return m_sourceWindow; }

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

protected:
    // The answer for "XdndDirectSave0": the target's URI is read from the source window and
    // handed to the save function, once: a drag writes one file however often the target
    // asks. Without a file URI from a target (a request of this program's own, a target that
    // wrote nothing) nothing is written and the answer is 'F'; while the drag still runs, such a
    // request gets no answer at all (execDrag refuses it), since it would end the save.
    QVariant retrieveData(const QString& type, QMetaType metaType) const override;

private:
    QByteArray m_fileName;
    Save m_save;
    unsigned m_sourceWindow = 0; // the X window the property is on; 0 before the drag names it
    mutable char m_answer = 0;   // 'S' once the file is written
};

// Runs the drag (QDrag::exec). When its data is DirectSaveData and the program runs on an X
// display, the data's file name is put on the X window that Qt names as the drag's source
// before any target hears of the drag, and kept there until a target names its folder: a
// request for the direct save before that is refused.
Qt::DropAction execDrag(QDrag& drag, Qt::DropActions actions);

} // namespace Gui
