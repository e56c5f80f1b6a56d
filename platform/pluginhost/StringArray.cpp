/*
 * Wraps one object of the plug-in's "StringArray" class as a movable list that owns a single
 * reference, and carries out each operation by fetching its typed entry from the table and calling
 * it on that object.
 */
#include "platform/pluginhost/StringArray.h"

#include "platform/pluginhost/HostString.h"

#include <utility>

StringArray::StringArray(const PluginEntryTable& entries) : entries_(&entries), object_(nullptr)
{
    // Fetched before the object exists, so an entry that did not bind throws with nothing to
    // release.
    const auto init = entries.entry<StringArrayEntry::Init>();
    const auto exit = entries.entry<StringArrayEntry::Exit>();
    const auto constructor = entries.entry<StringArrayEntry::Constructor>();
    object_ = entries.host().createObject("StringArray", init, exit);
    constructor(object_);
}

StringArray::~StringArray()
{
    PluginHost::releaseObject(object_);
}

StringArray::StringArray(StringArray&& other) noexcept
    : entries_(other.entries_)
    , object_(std::exchange(other.object_, nullptr))
{
}

StringArray& StringArray::operator=(StringArray&& other) noexcept
{
    // Without this check, moving a list onto itself would release its object and then keep the
    // pointer.
    if (this != &other) {
        PluginHost::releaseObject(object_);
        entries_ = other.entries_;
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

void StringArray::append(std::string_view item)
{
    const HostString s(item);
    entries_->entry<StringArrayEntry::Append>()(object_, s.get());
}

void StringArray::sort(bool ascending)
{
    entries_->entry<StringArrayEntry::Sort>()(object_, ascending);
}

std::int32_t StringArray::count() const
{
    return entries_->entry<StringArrayEntry::Count>()(object_);
}

std::string StringArray::item(std::int32_t n) const
{
    // The adopted string is a temporary that ends with this statement, so its text is copied out
    // first.
    return std::string(HostString::adopt(entries_->entry<StringArrayEntry::Item>()(object_, n)).text());
}
