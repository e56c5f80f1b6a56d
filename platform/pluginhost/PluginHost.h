#pragma once
#include "plugins/stringarray/VellPluginInterface.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A plug-in that cannot be loaded, or an entry the program needs that no plug-in registered.
// The message is a sentence for the user.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RegisteredMethod {
    std::string declaration;
    VellProc routine = nullptr;
    VellProc setter = nullptr;
    std::uint32_t flags = 0;
};

// What the host keeps of a class a plug-in registered.
struct RegisteredClass {
    std::string name;
    std::string superName;
    std::uint32_t dataSize = 0;
    VellProc initRoutine = nullptr;
    VellProc finalizer = nullptr;
    std::vector<RegisteredMethod> methods;
    bool olderMethodForm = false; // read as three-word entries (hosts below 5.9)
    std::vector<std::string> interfaces;
    std::uint32_t flags = 0;

    const RegisteredMethod* findMethod(std::string_view declaration) const;
};

// Loads plug-ins from the program's own plug-in folder, offers them the host functions, keeps
// the classes they register and makes objects of those classes. One thread only.
//
// Objects made by a host must be released before the host goes; the host unloads its
// plug-ins when it is destroyed (and keeps them loaded while any of its objects lives).
// A plug-in library exists once in the process: hosts that load the same one share it, and it
// keeps the host functions of its latest load.
class PluginHost {
public:
    // The version the program's host reports to its plug-ins.
    static constexpr double ProgramVersion = 2010.04;
    static constexpr const char* StringArrayPluginFile = "StringArrayPlugin.so";

    // <folder of the executable>/../lib/<program>/plugins (as the build names it), from
    // /proc/self/exe.
    static std::filesystem::path programPluginFolder();

    // version: what VellGetVlVersion reports; none leaves that function out.
    explicit PluginHost(std::optional<double> version = ProgramVersion,
                        std::filesystem::path pluginFolder = programPluginFolder());
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const std::filesystem::path& pluginFolder() const { return pluginFolder_; }
    std::optional<double> version() const { return version_; }

    // Loads the plug-in at file, which must be an absolute path of a file directly inside the
    // plug-in folder, and runs its entry. Throws PluginError when it cannot. Loading a plug-in
    // the host already loaded does nothing.
    void loadPlugin(const std::filesystem::path& file);

    // What the resolver hands a plug-in for a host function name; null when the host has none.
    VellProc hostFunction(std::string_view name) const;
    // Offers f under name instead of the host's own function to plug-ins loaded from now on;
    // null withholds the function. For trying plug-ins against other hosts.
    void substituteHostFunction(std::string name, VellProc f);

    const RegisteredClass* findClass(std::string_view name) const;
    std::size_t classCount() const { return classes_.size(); }
    // The interface version the last plug-in reported; 0 when none did.
    std::int32_t pluginInterfaceVersion() const { return interfaceVersion_; }
    // Sentences about what went wrong while plug-ins loaded: host functions a plug-in asked for
    // and did not get, class records refused.
    const std::vector<std::string>& loadProblems() const { return problems_; }

    // The routine registered under a declaration text: "Class.declaration", the same followed
    // by ".Set" for a method's assignment form, "Class.__init" and "Class.__exit". Null when no
    // plug-in registered it.
    VellProc lookupEntrypoint(std::string_view text) const;

    using ObjectRoutine = void (*)(VellObject*);
    // Makes an object of a registered class with zeroed instance data and runs initRoutine on
    // it; finalizer runs when the last reference goes. The caller owns one reference and runs
    // the constructor it chose. Throws PluginError for an unknown class or a null routine.
    VellObject* createObject(std::string_view className, ObjectRoutine initRoutine, ObjectRoutine finalizer);
    static void retainObject(VellObject* object);
    static void releaseObject(VellObject* object);
    // The object's instance data (the place registration reported to the plug-in).
    static void* instanceData(VellObject* object);
    static const RegisteredClass* classOf(const VellObject* object);
    std::size_t liveObjects() const { return liveObjects_; }

private:
    friend struct HostCallbacks;
    void registerClass(VellClassRecord* record);

    std::optional<double> version_;
    std::filesystem::path pluginFolder_;
    std::vector<std::pair<std::string, VellProc>> substitutes_;
    std::vector<std::pair<std::filesystem::path, void*>> libraries_;
    std::map<std::string, std::unique_ptr<RegisteredClass>, std::less<>> classes_;
    std::int32_t interfaceVersion_ = 0;
    std::vector<std::string> problems_;
    std::size_t liveObjects_ = 0;
};
