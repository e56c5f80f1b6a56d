#pragma once
#include <QString>

// The two modal message boxes through which failures and confirmations reach the user. Both
// carry the title "Error" and the caution icon and sound the alert before they show; they go
// through the program's dialog interface (Gui::dialogs()), so tests can answer them.
namespace AuxDialogs {

// A message with its explanation and an "OK" button.
void showError(const QString& message, const QString& explanation);

// A question with an action button captioned actionCaption and the platform's cancel button.
// True only when the action button was pressed.
bool showChoice(const QString& message, const QString& explanation, const QString& actionCaption);

} // namespace AuxDialogs
