#pragma once
// Lets this process open no further file while the object lives: the limit on descriptors is
// set to the lowest free one, so any open fails with EMFILE, for root too (who ignores
// permissions).
#include <sys/resource.h>
#include <unistd.h>

class DescriptorLimit {
public:
    DescriptorLimit()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = ::dup(0);
        if (lowestFree >= 0)
            ::close(lowestFree);
        rlimit tight = m_saved;
        tight.rlim_cur = lowestFree >= 0 ? static_cast<rlim_t>(lowestFree) : 0;
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_saved{};
};
