#pragma once
#include "platform/pluginhost/PluginHost.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The plug-in functions the program calls, one slot each, in slot order.
enum class StringArrayEntry : std::size_t {
    Init,                    // "StringArray.__init"
    Exit,                    // "StringArray.__exit"
    Constructor,             // "StringArray.Constructor()"
    ConstructorWithGrowRate, // "StringArray.Constructor(growRate as Integer)"
    Append,
    Insert,
    RemoveOne,
    Remove,
    Resize,
    Swap,
    Item,
    Sort,
    HasNext,
    GetNext,
    MoveFirst,
    AddItems,
    Count,
    PeekNext,
    IndexOf,
    SubscriptGet,
    SubscriptSet,
    Redim,
    ItemSet, // "StringArray.Item(n as Integer) as String.Set"
};

// The C type of each entry's routine.
template <StringArrayEntry E>
struct StringArrayEntryType;
#define PLUGIN_ENTRY_TYPE(entry, ...)                                                                                  \
    template <>                                                                                                        \
    struct StringArrayEntryType<StringArrayEntry::entry> {                                                             \
        using type = __VA_ARGS__;                                                                                      \
    };
PLUGIN_ENTRY_TYPE(Init, void (*)(VellObject*))
PLUGIN_ENTRY_TYPE(Exit, void (*)(VellObject*))
PLUGIN_ENTRY_TYPE(Constructor, void (*)(VellObject*))
PLUGIN_ENTRY_TYPE(ConstructorWithGrowRate, void (*)(VellObject*, std::int32_t))
PLUGIN_ENTRY_TYPE(Append, void (*)(VellObject*, VellString*))
PLUGIN_ENTRY_TYPE(Insert, void (*)(VellObject*, std::int32_t, VellString*))
PLUGIN_ENTRY_TYPE(RemoveOne, void (*)(VellObject*, std::int32_t))
PLUGIN_ENTRY_TYPE(Remove, void (*)(VellObject*, std::int32_t, std::int32_t))
PLUGIN_ENTRY_TYPE(Resize, void (*)(VellObject*, std::int32_t))
PLUGIN_ENTRY_TYPE(Swap, void (*)(VellObject*, std::int32_t, std::int32_t))
PLUGIN_ENTRY_TYPE(Item, VellString* (*)(VellObject*, std::int32_t))
PLUGIN_ENTRY_TYPE(Sort, void (*)(VellObject*, bool))
PLUGIN_ENTRY_TYPE(HasNext, bool (*)(VellObject*))
PLUGIN_ENTRY_TYPE(GetNext, VellString* (*)(VellObject*))
PLUGIN_ENTRY_TYPE(MoveFirst, void (*)(VellObject*))
PLUGIN_ENTRY_TYPE(AddItems, void (*)(VellObject*, VellObject*))
PLUGIN_ENTRY_TYPE(Count, std::int32_t (*)(VellObject*))
PLUGIN_ENTRY_TYPE(PeekNext, VellString* (*)(VellObject*))
PLUGIN_ENTRY_TYPE(IndexOf, std::int32_t (*)(VellObject*, VellString*))
PLUGIN_ENTRY_TYPE(SubscriptGet, VellString* (*)(VellObject*, std::int32_t))
PLUGIN_ENTRY_TYPE(SubscriptSet, void (*)(VellObject*, std::int32_t, VellString*))
PLUGIN_ENTRY_TYPE(Redim, void (*)(VellObject*, std::int32_t))
PLUGIN_ENTRY_TYPE(ItemSet, void (*)(VellObject*, std::int32_t, VellString*))
#undef PLUGIN_ENTRY_TYPE

// The plug-in entry table: every plug-in function the program calls, bound once by its
// declaration text as the plug-in registered it. Calls go through the slots; a slot that did
// not bind raises PluginError instead of being called.
class PluginEntryTable {
public:
    static constexpr std::size_t SlotCount = 23;
    static std::string_view entryText(std::size_t slot);

    // Looks every text up in the host, in slot order.
    explicit PluginEntryTable(PluginHost& host);

    PluginHost& host() const { return *host_; }
    // The texts of the slots that did not bind.
    std::vector<std::string> unboundEntries() const;
    // Throws PluginError naming every entry that did not bind (and why, when the host knows).
    void requireAll() const;

    VellProc slot(std::size_t k) const;
    template <StringArrayEntry E>
    typename StringArrayEntryType<E>::type entry() const
    {
        return reinterpret_cast<typename StringArrayEntryType<E>::type>(slot(static_cast<std::size_t>(E)));
    }

private:
    std::string unboundMessage(const std::vector<std::string>& texts) const;

    PluginHost* host_;
    std::array<VellProc, SlotCount> slots_{};
};
