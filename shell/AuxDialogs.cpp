/*
 * Both boxes are the same request, filled in by errorRequest and passed to the program's dialog
 * interface. They differ only in the caption of the action button and in the call that shows them:
 * message() for a notice, choice() for a question whose answer goes back to the caller.
 */
#include "shell/AuxDialogs.h"

#include "platform/gui/Dialogs.h"

namespace AuxDialogs {
namespace {

Gui::MessageRequest errorRequest(const QString& message, const QString& explanation, const QString& actionCaption)
{
    Gui::MessageRequest request;
    request.title = QStringLiteral("Error");
    request.message = message;
    request.explanation = explanation;
    request.icon = Gui::MessageIcon::Caution;
    request.beep = true;
    request.actionCaption = actionCaption;
    return request;
}

} // namespace

void showError(const QString& message, const QString& explanation)
{
    Gui::dialogs().message(errorRequest(message, explanation, QStringLiteral("OK")));
}

bool showChoice(const QString& message, const QString& explanation, const QString& actionCaption)
{
    return Gui::dialogs().choice(errorRequest(message, explanation, actionCaption));
}

} // namespace AuxDialogs
