#pragma once
#include "platform/pluginhost/PluginEntryTable.h"

#include <cstdint>
#include <string>
#include <string_view>

// A list of texts kept by the StringArray plug-in, reached only through the bound entries.
// The entry table (and its host) must outlive the list.
class StringArray {
public:
    // A new empty list ("Constructor()"). Throws PluginError when an entry did not bind.
    explicit StringArray(const PluginEntryTable& entries);
    ~StringArray();
    StringArray(StringArray&& other) noexcept;
    StringArray& operator=(StringArray&& other) noexcept;
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;

    void append(std::string_view item);
    // Case-insensitive by Unicode case folding; equal texts end up next to each other.
    void sort(bool ascending);
    std::int32_t count() const;
    // Item n, or "" when n names no item.
    std::string item(std::int32_t n) const;

    VellObject* object() const { return object_; }

private:
    const PluginEntryTable* entries_;
    VellObject* object_;
};
