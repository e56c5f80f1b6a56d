#pragma once
#include "plugins/stringarray/VellPluginInterface.h"

#include <cstdint>
#include <string_view>

// Host strings: immutable UTF-8 texts shared with plug-ins by reference counting. A null
// reference is the empty string. A new string carries one reference, owned by its creator;
// the string is freed when its last reference is given back.
VellString* newHostString(std::string_view utf8);
void lockHostString(VellString* s);   // adds one reference; nothing for null
void unlockHostString(VellString* s); // gives one back; nothing for null
std::string_view hostStringText(const VellString* s);
std::int64_t hostStringReferences(const VellString* s); // 0 for null
std::int64_t liveHostStrings();                         // strings made and not yet freed

// The host comparison plug-ins call: mode VELL_COMPARE_IGNORING_CASE orders by Unicode case
// folding (ties by exact bytes), any other mode by exact bytes. Returns exactly -1, 0 or 1.
std::int32_t compareHostStrings(const VellString* a, const VellString* b, std::int32_t mode);

// Owns one reference to a host string.
class HostString {
public:
    HostString() = default;
    explicit HostString(std::string_view text);
    // Takes over a reference the caller owns (such as one a plug-in returned).
    static HostString adopt(VellString* s);
    // Adds a reference of its own.
    static HostString share(VellString* s);

    HostString(const HostString& other);
    HostString(HostString&& other) noexcept;
    HostString& operator=(HostString other) noexcept;
    ~HostString();

    VellString* get() const { return string_; }
    std::string_view text() const { return hostStringText(string_); }
    std::int64_t references() const { return hostStringReferences(string_); }

private:
    VellString* string_ = nullptr;
};
