#pragma once
#include "platform/pluginhost/PluginHost.h"

#include <filesystem>
#include <memory>
#include <optional>

// The StringArray plug-in as the build made it, in its plug-in folder.
inline std::filesystem::path builtStringArrayPlugin()
{
    return QUILLARY_TEST_STRINGARRAY_PLUGIN;
}

// A host of the given version whose plug-in folder is the built plug-in's, not yet loaded.
inline std::unique_ptr<PluginHost> makeHost(std::optional<double> version = PluginHost::ProgramVersion)
{
    return std::make_unique<PluginHost>(version, builtStringArrayPlugin().parent_path());
}

inline std::unique_ptr<PluginHost> loadedHost(std::optional<double> version = PluginHost::ProgramVersion)
{
    auto host = makeHost(version);
    host->loadPlugin(builtStringArrayPlugin());
    return host;
}
