/*
 * Loads plug-in libraries from one folder, records the classes they register and makes
 * reference-counted objects of those classes. Control runs from loadPlugin into the library's
 * entry, which calls back through HostCallbacks::resolve for host functions and through
 * registerClass to fill classes_. The callbacks take no host argument, so two thread-local
 * pointers tell them which PluginHost they serve. A class must be registered before
 * lookupEntrypoint or createObject can find it, and each object keeps pointers to its class and
 * its host.
 */
#include "platform/pluginhost/PluginHost.h"

#include "platform/pluginhost/HostString.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <system_error>
#include <utility>

#ifndef PROGRAM_PLUGIN_SUBDIR
#error "The build names the program's plug-in folder (PROGRAM_PLUGIN_SUBDIR)"
#endif

// The header of every host object; the instance data follows at kDataOffset.
struct VellObject {
    // Points at the record owned by the host's classes_, where entries are not replaced or erased,
    // so it stays valid as long as the host does.
    const RegisteredClass* cls;
    PluginHost* host;
    // Kept per object because createObject's caller chooses it; it need not be the class's
    // registered finalizer.
    PluginHost::ObjectRoutine finalizer;
    std::int64_t references;
};

namespace {

constexpr std::size_t kDataAlign = alignof(std::max_align_t);
// Rounds the header size up to the next multiple of kDataAlign, so that the instance data is
// aligned for any ordinary type. With an alignment of 16, a header of 32 bytes gives 32 and one of
// 40 would give 48.
constexpr std::size_t kDataOffset = (sizeof(VellObject) + kDataAlign - 1) / kDataAlign * kDataAlign;

// Class records larger than this are not believed.
constexpr std::uint32_t kMaxMethods = 4096;
constexpr std::uint32_t kMaxDataSize = 1u << 20;

// The host whose plug-in entry is running; registration finds its host here.
thread_local PluginHost* gLoadingHost = nullptr;
// The host that loaded a plug-in last: a plug-in resolves host functions after its entry too
// (when first needed), and it keeps the functions of its latest load.
thread_local PluginHost* gLatestHost = nullptr;

// Built by appending: GCC 12 at -O3 takes "text" + std::string for an overlapping copy
// (a false -Wrestrict warning).
std::string inQuotes(std::string_view s)
{
    return std::string(1, '"').append(s).append(1, '"');
}

// Splits at commas, trims spaces and drops empty parts: " A, ,B " gives "A" and "B". Null gives an
// empty list.
std::vector<std::string> splitInterfaces(const char* list)
{
    std::vector<std::string> out;
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            out.emplace_back(part);
        // A comma at the very end leaves comma + 1 equal to the size, which substr accepts; the
        // empty rest then ends the loop.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return out;
}

} // namespace

// The functions a plug-in gets from the resolver.
struct HostCallbacks {
    static VellProc resolve(const char* name)
    {
        // The two differ when an entry makes another host load a plug-in: afterwards gLoadingHost
        // is the outer host again, while gLatestHost still names the inner one.
        PluginHost* host = gLoadingHost ? gLoadingHost : gLatestHost;
        if (!host || !name)
            return nullptr;
        VellProc f = host->hostFunction(name);
        if (!f) {
            std::string problem = "The plug-in asked for the host function " + inQuotes(name) +
                                  ", which this host does not offer.";
            // A plug-in may ask for the same name many times; the sentence is kept once.
            auto& problems = host->problems_;
            if (std::find(problems.begin(), problems.end(), problem) == problems.end())
                problems.push_back(std::move(problem));
        }
        return f;
    }
    static void registerPluginVersion(std::int32_t version)
    {
        // Ignored outside a plug-in's entry. A later plug-in's version replaces an earlier one's.
        if (gLoadingHost)
            gLoadingHost->interfaceVersion_ = version;
    }
    static double getVlVersion() { return gLoadingHost && gLoadingHost->version_ ? *gLoadingHost->version_ : 0.0; }
    static void registerClass(VellClassRecord* record)
    {
        if (gLoadingHost)
            gLoadingHost->registerClass(record);
    }
    static void lockString(VellString* s) { lockHostString(s); }
    static void unlockString(VellString* s) { unlockHostString(s); }
    static std::int32_t compareStrings(VellString* a, VellString* b, std::int32_t mode)
    {
        return compareHostStrings(a, b, mode);
    }
    static VellProc loadObjectMethod(VellObject* object, const char* declaration)
    {
        if (!object || !declaration)
            return nullptr;
        // Searches the object's own class only; superName is not followed.
        const RegisteredMethod* m = object->cls->findMethod(declaration);
        return m ? m->routine : nullptr;
    }
};

// Compares the whole text exactly, and the first of two equal declarations wins. The pointer leads
// into methods, which must not change once the class is registered.
const RegisteredMethod* RegisteredClass::findMethod(std::string_view declaration) const
{
    for (const auto& m : methods)
        if (m.declaration == declaration)
            return &m;
    return nullptr;
}

std::filesystem::path PluginHost::programPluginFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw PluginError("The program cannot find its own location to load its plug-ins (" + ec.message() + ").");
    // Works on the text of the path alone: /opt/app/bin/program leads to /opt/app/ followed by the
    // build's folder.
    return (exe.parent_path() / ".." / PROGRAM_PLUGIN_SUBDIR).lexically_normal();
}

PluginHost::PluginHost(std::optional<double> version, std::filesystem::path pluginFolder)
    : version_(version)
    , pluginFolder_(std::move(pluginFolder))
{
    // A null substitute hides the host's own function, so a plug-in that asks for it gets null.
    if (!version_)
        substituteHostFunction(VELL_GET_VL_VERSION_NAME, nullptr);
}

void PluginHost::substituteHostFunction(std::string name, VellProc f)
{
    // Keeps one entry per name. A null f is stored, not removed, because hostFunction must find it
    // to withhold the function.
    for (auto& [n, g] : substitutes_)
        if (n == name) {
            g = f;
            return;
        }
    substitutes_.emplace_back(std::move(name), f);
}

PluginHost::~PluginHost()
{
    // Otherwise resolve would later use a destroyed host.
    if (gLatestHost == this)
        gLatestHost = nullptr;
    // Code of a plug-in whose objects still live must stay mapped.
    if (liveObjects_ != 0)
        return;
    // Closes in reverse order of loading, so a library goes before those loaded ahead of it.
    for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it)
        dlclose(it->second);
}

VellProc PluginHost::hostFunction(std::string_view name) const
{
    // Substitutes come first, and a match ends the search even when its function is null.
    for (const auto& [n, f] : substitutes_)
        if (n == name)
            return f;
    // The casts drop the signatures; a caller must cast each function back to its own type before
    // calling it.
    const std::pair<std::string_view, VellProc> functions[] = {
        {VELL_REGISTER_PLUGIN_VERSION_NAME, reinterpret_cast<VellProc>(&HostCallbacks::registerPluginVersion)},
        {VELL_GET_VL_VERSION_NAME, reinterpret_cast<VellProc>(&HostCallbacks::getVlVersion)},
        {VELL_PLUGIN_REGISTER_CLASS_NAME, reinterpret_cast<VellProc>(&HostCallbacks::registerClass)},
        {VELL_LOCK_STRING_NAME, reinterpret_cast<VellProc>(&HostCallbacks::lockString)},
        {VELL_UNLOCK_STRING_NAME, reinterpret_cast<VellProc>(&HostCallbacks::unlockString)},
        {VELL_STRING_STR_COMPARE_NAME, reinterpret_cast<VellProc>(&HostCallbacks::compareStrings)},
        {VELL_LOAD_OBJECT_METHOD_NAME, reinterpret_cast<VellProc>(&HostCallbacks::loadObjectMethod)},
    };
    for (const auto& [n, f] : functions)
        if (n == name)
            return f;
    return nullptr;
}

// All checks on the path come before dlopen, because opening a library already runs its
// initializers.
void PluginHost::loadPlugin(const std::filesystem::path& file)
{
    if (!file.is_absolute())
        throw PluginError("The plug-in " + inQuotes(file.string()) +
                          " is not named by an absolute path; plug-ins load only from the "
                          "program's plug-in folder.");
    std::error_code ec;
    const auto folder = std::filesystem::canonical(pluginFolder_, ec);
    if (ec)
        throw PluginError("The program's plug-in folder " + inQuotes(pluginFolder_.string()) + " is missing.");
    // Links are resolved on both sides, so a link in the folder to a file elsewhere is refused, as
    // is a file in a subfolder. The weak form accepts a missing file, which gets its own message
    // below.
    const auto real = std::filesystem::weakly_canonical(file, ec);
    if (ec || real.parent_path() != folder)
        throw PluginError("The plug-in " + inQuotes(file.string()) + " is not in the program's plug-in folder " +
                          inQuotes(folder.string()) + ".");
    if (!std::filesystem::is_regular_file(real, ec))
        throw PluginError("The plug-in " + inQuotes(file.string()) + " is missing.");
    // Compares resolved paths, so two spellings of one file count as the same plug-in and its
    // entry does not run twice.
    for (const auto& loaded : libraries_)
        if (loaded.first == real)
            return;

    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the plug-in's symbols out of the lookups of libraries loaded later.
    void* handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw PluginError("The plug-in " + inQuotes(file.string()) +
                          " could not be loaded: " + (why ? why : "unknown reason") + ".");
    }
    auto entry = reinterpret_cast<VellPluginMainProc>(dlsym(handle, VELL_PLUGIN_MAIN_NAME));
    if (!entry) {
        // The handle is not in libraries_ yet, so the destructor would not close it.
        dlclose(handle);
        throw PluginError("The plug-in " + inQuotes(file.string()) + " has no entry " +
                          std::string(VELL_PLUGIN_MAIN_NAME) + ".");
    }
    // Recorded before the entry runs, so that loading the same file from inside the entry returns
    // at once.
    libraries_.emplace_back(real, handle);

    gLatestHost = this;
    // Remembers the outer host for loads nested inside an entry; it is put back once this entry
    // returns.
    PluginHost* const previous = std::exchange(gLoadingHost, this);
    entry(&HostCallbacks::resolve);
    gLoadingHost = previous;
}

// Checks the record, then copies what it needs into a RegisteredClass. A refused record leaves a
// sentence in problems_ and no class; a null one is ignored.
void PluginHost::registerClass(VellClassRecord* record)
{
    if (!record)
        return;
    // Checked before any other field is read, since the layout is known for this version only.
    if (record->version != VELL_CLASS_RECORD_VERSION) {
        problems_.push_back("A plug-in registered a class record of version " + std::to_string(record->version) +
                            ", which this host does not read.");
        return;
    }
    if (!record->name || !*record->name) {
        problems_.push_back("A plug-in registered a class without a name.");
        return;
    }
    const std::string name = record->name;
    // A null methods pointer is accepted when the count is 0. Both limits are inclusive: 4096
    // methods pass, 4097 do not.
    if (record->methodCount > kMaxMethods || (record->methodCount && !record->methods) ||
        record->dataSize > kMaxDataSize) {
        problems_.push_back("The plug-in class " + inQuotes(name) + " has a damaged class record.");
        return;
    }
    if (classes_.count(name)) {
        problems_.push_back("The plug-in class " + inQuotes(name) + " was registered twice.");
        return;
    }

    auto cls = std::make_unique<RegisteredClass>();
    cls->name = name;
    cls->superName = record->superName ? record->superName : "";
    cls->dataSize = record->dataSize;
    cls->initRoutine = record->initRoutine;
    cls->finalizer = record->finalizer;
    cls->interfaces = splitInterfaces(record->interfaces);
    cls->flags = record->flags;
    // Hosts below 5.9 read the older three-word method entries.
    cls->olderMethodForm = version_.value_or(0.0) < 5.9;
    // The cast sets the step from entry to entry, so the form must match what the plug-in laid out
    // for this host's version. A host without a version counts as 0.0 and reads the older form;
    // 5.9 itself reads the newer one.
    for (std::uint32_t k = 0; k < record->methodCount; ++k) {
        RegisteredMethod m;
        if (cls->olderMethodForm) {
            const auto& e = static_cast<const VellMethodEntryOld*>(record->methods)[k];
            m = {e.declaration ? e.declaration : "", e.routine, e.setter, 0};
        } else {
            const auto& e = static_cast<const VellMethodEntry*>(record->methods)[k];
            m = {e.declaration ? e.declaration : "", e.routine, e.setter, e.flags};
        }
        // Drops this entry alone; the class is still registered with the others. The message
        // counts entries from 1.
        if (m.declaration.empty() || !m.routine) {
            problems_.push_back("The plug-in class " + inQuotes(name) + " has a method entry " + std::to_string(k + 1) +
                                " without declaration or routine.");
            continue;
        }
        cls->methods.push_back(std::move(m));
    }
    // Written back into the plug-in's own record: the distance from an object's address to its
    // data, the same one instanceData adds.
    record->dataOffset = kDataOffset;
    classes_.emplace(name, std::move(cls));
}

const RegisteredClass* PluginHost::findClass(std::string_view name) const
{
    const auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

VellProc PluginHost::lookupEntrypoint(std::string_view text) const
{
    // Splits at the first dot, so a declaration may contain dots but a class name cannot be found
    // if it does.
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return nullptr;
    const RegisteredClass* cls = findClass(text.substr(0, dot));
    if (!cls)
        return nullptr;
    const std::string_view rest = text.substr(dot + 1);
    if (rest == "__init")
        return cls->initRoutine;
    if (rest == "__exit")
        return cls->finalizer;
    // The whole rest is tried before ".Set" is cut off, so a method declared with that ending
    // wins. For "C.Name.Set" the lookup tries "Name.Set", then "Name", whose setter may be null.
    if (const RegisteredMethod* m = cls->findMethod(rest))
        return m->routine;
    constexpr std::string_view setSuffix = ".Set";
    if (rest.ends_with(setSuffix))
        if (const RegisteredMethod* m = cls->findMethod(rest.substr(0, rest.size() - setSuffix.size())))
            return m->setter;
    return nullptr;
}

VellObject* PluginHost::createObject(std::string_view className, ObjectRoutine initRoutine, ObjectRoutine finalizer)
{
    const RegisteredClass* cls = findClass(className);
    if (!cls)
        throw PluginError("The plug-in class " + inQuotes(className) + " is not registered.");
    if (!initRoutine || !finalizer)
        throw PluginError("The plug-in class " + inQuotes(className) + " has no set-up or finalizer routine.");
    // One block holds header and data; calloc supplies the zeroed instance data that the plug-in's
    // routine starts from.
    void* memory = std::calloc(1, kDataOffset + cls->dataSize);
    if (!memory)
        throw std::bad_alloc();
    auto* object = new (memory) VellObject{cls, this, finalizer, 1};
    // Counted before initRoutine runs plug-in code on the object.
    ++liveObjects_;
    initRoutine(object);
    return object;
}

void PluginHost::retainObject(VellObject* object)
{
    if (object)
        ++object->references;
}

void PluginHost::releaseObject(VellObject* object)
{
    // Going from 2 to 1 returns here; going from 1 to 0 continues and destroys the object.
    if (!object || --object->references > 0)
        return;
    // The finalizer needs the header and data intact, and the host is reached through the header,
    // so freeing comes last.
    object->finalizer(object);
    --object->host->liveObjects_;
    object->~VellObject();
    std::free(object);
}

void* PluginHost::instanceData(VellObject* object)
{
    return object ? reinterpret_cast<char*>(object) + kDataOffset : nullptr;
}

const RegisteredClass* PluginHost::classOf(const VellObject* object)
{
    return object ? object->cls : nullptr;
}
