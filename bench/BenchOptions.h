#pragma once
// The command-line options the benchmark programs share.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace BenchOptions {

// What follows name in arg ("--once=" of "--once=photo" gives "photo"); empty when arg is not
// that option.
inline std::string_view option(std::string_view arg, std::string_view name)
{
    return arg.substr(0, name.size()) == name ? arg.substr(name.size()) : std::string_view{};
}

// Takes "--cold-runs=N" (how many fresh processes a cold figure is the median of) out of the
// arguments; the others, the program's name first, go to *rest for the benchmark library.
inline int takeColdRuns(int argc, char** argv, int runs, std::vector<char*>* rest)
{
    rest->assign(argv, argv + std::min(argc, 1));
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!option(arg, "--cold-runs=").empty())
            runs = std::max(0, std::atoi(std::string(option(arg, "--cold-runs=")).c_str()));
        else
            rest->push_back(argv[i]);
    }
    return runs;
}

} // namespace BenchOptions
