/*
 * Holds the selected dialog implementation and builds the save conversation on top of its
 * primitive calls. A save asks for a name, completes the suffix, refuses unusable names and asks
 * about replacing, looping until a path is accepted or the user cancels. Its messages go through
 * the same virtual interface, so a scripted implementation sees them too. The selection is one
 * shared pointer, in which null means that Qt's dialogs are created on next use.
 */
#include "platform/gui/Dialogs.h"

#include "platform/gui/QtDialogs.h"

#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileMessages.h"
#include "platform/storage/FileSuffix.h"

#include <QFile>
#include <QFileInfo>

namespace Gui {
namespace {

std::shared_ptr<Dialogs>& selected()
{
    // Built on first use, so code running during static initialisation can already select dialogs.
    static std::shared_ptr<Dialogs> dialogs;
    return dialogs;
}

// Whether the user lets the save write over the file at path.
bool allowsReplacing(Dialogs& dialogs, const QString& title, const QString& path)
{
    const QFileInfo file(path);
    MessageRequest request;
    request.title = title;
    request.message = QString::fromStdString(quotedFileName(QFile::encodeName(file.fileName()).toStdString())) +
                      QStringLiteral(" already exists. Do you want to replace it?");
    request.explanation = QStringLiteral("A file of that name is already in the folder ") +
                          QString::fromStdString(quotedFileName(QFile::encodeName(file.absolutePath()).toStdString())) +
                          QStringLiteral(". Replacing it writes over what it holds.");
    request.icon = MessageIcon::Caution;
    request.actionCaption = QStringLiteral("Replace");
    return dialogs.choice(request);
}

} // namespace

Dialogs::~Dialogs() = default;

QString Dialogs::saveFile(FileRequest request)
{
    for (;;) {
        const QString typed = chooseSaveFile(request);
        if (typed.isEmpty())
            return {};
        const std::string named = withSuffix(QFile::encodeName(typed).toStdString(),
                                             QFile::encodeName(request.defaultSuffix).toStdString());
        // Without a completed name, the typed text itself goes on to the check below.
        const QString path = named.empty() ? typed : QFile::decodeName(QByteArray::fromStdString(named));
        const QFileInfo file(path);
        if (const std::optional<MessageRequest> refusal = unusableName(request, path)) {
            message(*refusal);
            // A path ending in a slash has no file name: after "/tmp/" the dialog reopens in that
            // folder and keeps the proposed name.
            if (!typed.endsWith(QLatin1Char('/'))) {
                request.directory = file.absolutePath();
                request.defaultName = file.fileName();
            } else {
                request.directory = typed;
            }
            continue;
        }
        // The tests run left to right, so the question appears only for an existing file that is
        // not read-only.
        if (!file.isFile() || isReadOnlyFile(named) || allowsReplacing(*this, request.title, path))
            return path;
        // A declined replacement starts the next round at the same folder and name.
        request.directory = file.absolutePath();
        request.defaultName = file.fileName();
    }
}

std::optional<MessageRequest> Dialogs::unusableName(const FileRequest& request, const QString& path)
{
    const std::string why = unusableNameText(QFile::encodeName(path).toStdString(),
                                             QFile::encodeName(request.defaultSuffix).toStdString());
    if (why.empty())
        return std::nullopt;
    MessageRequest refusal;
    refusal.title = request.title;
    refusal.message = QString::fromStdString(why);
    refusal.explanation =
        request.defaultName.isEmpty()
            ? QStringLiteral("Type a name for the file.")
            : QStringLiteral("Type a name for the file, such as \u201C%1\u201D.").arg(request.defaultName);
    refusal.icon = MessageIcon::Caution;
    return refusal;
}

bool Dialogs::choice(MessageRequest request)
{
    request.cancelVisible = true;
    return message(request) == MessageButton::Action;
}

std::shared_ptr<Dialogs> currentDialogs()
{
    if (!selected())
        selected() = std::make_shared<QtDialogs>();
    return selected();
}

Dialogs& dialogs()
{
    // The reference does not share ownership: after a setDialogs it may refer to a destroyed
    // object, so fetch it anew.
    return *currentDialogs();
}

void setDialogs(std::shared_ptr<Dialogs> replacement)
{
    selected() = std::move(replacement);
}

// Saves the raw selection, which may be null, rather than currentDialogs(), so no QtDialogs is
// created just to be restored.
ScopedDialogs::ScopedDialogs(std::shared_ptr<Dialogs> replacement) : m_previous(selected())
{
    setDialogs(std::move(replacement));
}

ScopedDialogs::~ScopedDialogs()
{
    setDialogs(std::move(m_previous));
}

} // namespace Gui
