#include "platform/gui/MenuTarget.h"

namespace Gui {

MenuTarget::~MenuTarget() = default;

void MenuTarget::addMenuHandler(const QString& itemName, Handler handler)
{
    m_handlers.insert(itemName, std::move(handler));
}

bool MenuTarget::hasMenuHandler(const QString& itemName) const
{
    const auto it = m_handlers.constFind(itemName);
    return it != m_handlers.constEnd() && *it;
}

bool MenuTarget::handleMenuCommand(const QString& itemName)
{
    const auto it = m_handlers.constFind(itemName);
    if (it == m_handlers.constEnd() || !*it)
        return false;
    // A copy: the handler may rebind or destroy its target while it runs.
    const Handler handler = *it;
    return handler();
}

void MenuTarget::enableMenuItems(MenuBar&) {}

} // namespace Gui
