/*
 * Binds a fixed list of declaration texts to routines when the table is built, and hands the
 * routines out by slot number. Lookups are not repeated, so a slot left null then stays null.
 * Callers can check the whole table up front with requireAll or let slot throw at the first use of
 * an unbound entry; both build their message the same way.
 */
#include "platform/pluginhost/PluginEntryTable.h"

namespace {

// The order must match StringArrayEntry, since entry() casts the routine by enum value: Append is
// 4 and so is its text here. Swapping two lines would call a routine through the wrong signature.
constexpr std::string_view kEntryTexts[PluginEntryTable::SlotCount] = {
    "StringArray.__init",
    "StringArray.__exit",
    "StringArray.Constructor()",
    "StringArray.Constructor(growRate as Integer)",
    "StringArray.Append(item as String)",
    "StringArray.Insert(where as Integer,item as String)",
    "StringArray.Remove(where as Integer)",
    "StringArray.Remove(where as Integer,count as Integer)",
    "StringArray.Resize(newCount as Integer)",
    "StringArray.Swap(elementA as Integer,elementB as Integer)",
    "StringArray.Item(n as Integer) as String",
    "StringArray.Sort(ascending as Boolean)",
    "StringArray.HasNext() as Boolean",
    "StringArray.GetNext() as String",
    "StringArray.MoveFirst()",
    "StringArray.AddItems(iter as IStringIterator)",
    "StringArray.Count() as Integer",
    "StringArray.PeekNext() as String",
    "StringArray.IndexOf(item as String) as Integer",
    "StringArray.Operator_Subscript(index as Integer) as String",
    "StringArray.Operator_Subscript(index as Integer,assigns value as String)",
    "StringArray.Operator_Redim(newSize as Integer)",
    "StringArray.Item(n as Integer) as String.Set",
};

} // namespace

std::string_view PluginEntryTable::entryText(std::size_t slot)
{
    return slot < SlotCount ? kEntryTexts[slot] : std::string_view();
}

// The host is kept by pointer and asked again for its load problems when a message is built, so it
// must outlive the table.
PluginEntryTable::PluginEntryTable(PluginHost& host) : host_(&host)
{
    for (std::size_t k = 0; k < SlotCount; ++k)
        slots_[k] = host.lookupEntrypoint(kEntryTexts[k]);
}

std::vector<std::string> PluginEntryTable::unboundEntries() const
{
    std::vector<std::string> out;
    for (std::size_t k = 0; k < SlotCount; ++k)
        if (!slots_[k])
            out.emplace_back(kEntryTexts[k]);
    return out;
}

std::string PluginEntryTable::unboundMessage(const std::vector<std::string>& texts) const
{
    std::string message = texts.size() == 1 ? "The plug-in function " : "The plug-in functions ";
    // Two texts A and B give: The plug-in functions "A", "B" are not available.
    for (std::size_t k = 0; k < texts.size(); ++k)
        message += (k ? ", \"" : "\"") + texts[k] + "\"";
    message += texts.size() == 1 ? " is not available." : " are not available.";
    for (const auto& problem : host_->loadProblems())
        message += " " + problem;
    return message;
}

void PluginEntryTable::requireAll() const
{
    const auto unbound = unboundEntries();
    if (!unbound.empty())
        throw PluginError(unboundMessage(unbound));
}

VellProc PluginEntryTable::slot(std::size_t k) const
{
    // The range check comes first because both the slot and its text are indexed by k below.
    if (k >= SlotCount)
        throw PluginError("There is no plug-in entry slot " + std::to_string(k) + ".");
    if (!slots_[k])
        throw PluginError(unboundMessage({std::string(kEntryTexts[k])}));
    return slots_[k];
}
