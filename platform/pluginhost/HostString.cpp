/*
 * Keeps reference-counted texts on the heap, with a running count of those alive, and wraps them
 * in an owner class. Copying the owner adds a reference, moving passes it on, and destruction
 * gives it back; the last one returned frees the text. Null is accepted throughout and reads as
 * empty text.
 */
#include "platform/pluginhost/HostString.h"

#include "platform/pluginhost/CaseFold.h"

#include <string>
#include <utility>

struct VellString {
    std::int64_t references;
    std::string text;
};

namespace {
std::int64_t gLiveStrings = 0;
}

VellString* newHostString(std::string_view utf8)
{
    auto* s = new VellString{1, std::string(utf8)};
    ++gLiveStrings;
    return s;
}

void lockHostString(VellString* s)
{
    if (s)
        ++s->references;
}

void unlockHostString(VellString* s)
{
    if (s && --s->references == 0) {
        delete s;
        --gLiveStrings;
    }
}

std::string_view hostStringText(const VellString* s)
{
    return s ? std::string_view(s->text) : "";
}

std::int64_t hostStringReferences(const VellString* s)
{
    return s ? s->references : 0;
}

std::int64_t liveHostStrings()
{
    return gLiveStrings;
}

std::int32_t compareHostStrings(const VellString* a, const VellString* b, std::int32_t mode)
{
    return mode == VELL_COMPARE_IGNORING_CASE ? compareTextIgnoringCase(hostStringText(a), hostStringText(b))
                                              : compareTextExactly(hostStringText(a), hostStringText(b));
}

HostString::HostString(std::string_view text) : string_(newHostString(text)) {}

HostString HostString::adopt(VellString* s)
{
    // h starts out null, so setting string_ directly loses no reference, and the count stays
    // unchanged.
    HostString h;
    h.string_ = s;
    return h;
}

HostString HostString::share(VellString* s)
{
    lockHostString(s);
    return adopt(s);
}

HostString::HostString(const HostString& other) : string_(other.string_)
{
    lockHostString(string_);
}

HostString::HostString(HostString&& other) noexcept : string_(std::exchange(other.string_, nullptr)) {}

// The by-value parameter already holds its own reference; after the swap it carries the old string
// away and releases it, which also makes self-assignment harmless.
HostString& HostString::operator=(HostString other) noexcept
{
    std::swap(string_, other.string_);
    return *this;
}

HostString::~HostString()
{
    unlockHostString(string_);
}
