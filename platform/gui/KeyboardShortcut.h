#pragma once
#include <QKeySequence>
#include <QString>

namespace Gui {

// Turns a menu shortcut written in the menu tables' notation ("Cmd+N", "Cmd+Option+W",
// "Cmd+Control+C": modifiers joined by "+", the key last) into a Qt key sequence on Linux:
// Cmd becomes Ctrl, Option becomes Alt, Control becomes Meta, Shift stays Shift. Modifier
// names are matched without regard to case. The empty text gives the empty sequence.
// Throws std::invalid_argument for an unknown modifier or a key Qt does not know.
QKeySequence keySequenceFromShortcut(const QString& shortcut);

} // namespace Gui
