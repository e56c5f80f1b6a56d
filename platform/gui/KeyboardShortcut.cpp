/*
 * Rewrites a menu shortcut's modifier names into Qt's portable ones and lets QKeySequence parse
 * the result, throwing when either step fails.
 */
#include "platform/gui/KeyboardShortcut.h"

#include <QStringList>

#include <stdexcept>

namespace Gui {

QKeySequence keySequenceFromShortcut(const QString& shortcut)
{
    const QString text = shortcut.trimmed();
    if (text.isEmpty())
        return {};
    // The key itself may be "+"; split at the "+" signs before it only.
    const qsizetype lastPlus = text.size() < 2 ? -1 : text.lastIndexOf(QLatin1Char('+'), text.size() - 2);
    // For "Cmd++" the search starts at index 3, so lastPlus is 3, the key is "+" and the only
    // modifier is "Cmd"; a lone "+" gives -1 and is all key.
    const QString key = lastPlus < 0 ? text : text.mid(lastPlus + 1);
    const QStringList modifiers = lastPlus < 0 ? QStringList{} : text.left(lastPlus).split(QLatin1Char('+'));

    QStringList parts;
    for (const QString& m : modifiers) {
        const QString name = m.trimmed().toLower();
        if (name == QLatin1String("cmd"))
            parts << QStringLiteral("Ctrl");
        else if (name == QLatin1String("option"))
            parts << QStringLiteral("Alt");
        else if (name == QLatin1String("control"))
            parts << QStringLiteral("Meta");
        else if (name == QLatin1String("shift"))
            parts << QStringLiteral("Shift");
        else
            throw std::invalid_argument("unknown shortcut modifier: " + m.toStdString());
    }
    parts << key.trimmed();
    const QKeySequence sequence = QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
    // Qt reports text it cannot parse through its result, not by throwing. The empty test comes
    // first because sequence[0] needs an entry.
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        throw std::invalid_argument("unknown shortcut key: " + shortcut.toStdString());
    return sequence;
}

} // namespace Gui
