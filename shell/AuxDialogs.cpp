#include "shell/AuxDialogs.h"

#include "platform/gui/Dialogs.h"

namespace AuxDialogs {
namespace {

gui::MessageRequest errorRequest(const QString& message, const QString& explanation,
                                 const QString& actionCaption)
{
    gui::MessageRequest request;
    request.title = QStringLiteral("Error");
    request.message = message;
    request.explanation = explanation;
    request.icon = gui::MessageIcon::Caution;
    request.beep = true;
    request.actionCaption = actionCaption;
    return request;
}

} // namespace

void showError(const QString& message, const QString& explanation)
{
    gui::dialogs().message(errorRequest(message, explanation, QStringLiteral("OK")));
}

bool showChoice(const QString& message, const QString& explanation, const QString& actionCaption)
{
    return gui::dialogs().choice(errorRequest(message, explanation, actionCaption));
}

} // namespace AuxDialogs
