#include "platform/gui/Dialogs.h"

#include "platform/gui/QtDialogs.h"

namespace gui {
namespace {

std::shared_ptr<Dialogs>& selected()
{
    static std::shared_ptr<Dialogs> dialogs;
    return dialogs;
}

} // namespace

Dialogs::~Dialogs() = default;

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
    return *currentDialogs();
}

void setDialogs(std::shared_ptr<Dialogs> replacement)
{
    selected() = std::move(replacement);
}

ScopedDialogs::ScopedDialogs(std::shared_ptr<Dialogs> replacement) : m_previous(selected())
{
    setDialogs(std::move(replacement));
}

ScopedDialogs::~ScopedDialogs()
{
    setDialogs(std::move(m_previous));
}

} // namespace gui
