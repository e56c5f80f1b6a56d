/*
 * Loads the built StringArray plug-in into hosts of different versions and checks what it
 * registers, how the entry table binds it and which paths the host agrees to load. The usual path
 * is host, loadPlugin, entry table, then calls through the table's slots or through the
 * StringArray wrapper. Substituted host functions must be in place before loadPlugin, because the
 * plug-in registers its class during the load. Failures are expected as PluginError, with a text
 * that names the cause.
 */
#include "PluginTestSupport.h"

#include "platform/pluginhost/HostString.h"
#include "platform/pluginhost/PluginEntryTable.h"
#include "platform/pluginhost/StringArray.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The order is part of the check: entry k must match the class's method k and the table's slot k +
// 2. Item stands at index 8, which the binding test relies on for the setter. The last three
// entries are registered only from host version 2010.04 on, so a 17-method class matches the list
// without them.
const std::vector<std::string> kDeclarations = {
    "Constructor()",
    "Constructor(growRate as Integer)",
    "Append(item as String)",
    "Insert(where as Integer,item as String)",
    "Remove(where as Integer)",
    "Remove(where as Integer,count as Integer)",
    "Resize(newCount as Integer)",
    "Swap(elementA as Integer,elementB as Integer)",
    "Item(n as Integer) as String",
    "Sort(ascending as Boolean)",
    "HasNext() as Boolean",
    "GetNext() as String",
    "MoveFirst()",
    "AddItems(iter as IStringIterator)",
    "Count() as Integer",
    "PeekNext() as String",
    "IndexOf(item as String) as Integer",
    "Operator_Subscript(index as Integer) as String",
    "Operator_Subscript(index as Integer,assigns value as String)",
    "Operator_Redim(newSize as Integer)",
};

bool mentions(const PluginError& e, const std::string& text)
{
    return std::string(e.what()).find(text) != std::string::npos;
}

} // namespace

TEST(PluginHostVersions, RegisterTheMethodsThatHostVersionReads)
{
    struct Case {
        std::optional<double> version;
        std::size_t methods; // 0: no class
        bool olderForm;
    };
    // The versions sit on both sides of each threshold: 5.0 and 5.5 for having the class at all,
    // 5.8 and 5.9 for the older method form, 2010.03 and 2010.04 for the three operator methods.
    // Versions compare as plain numbers, so 100.0 counts as later than 5.9 but earlier than
    // 2010.03, yet the table expects 20 methods for it.
    const Case cases[] = {
        {std::nullopt, 0, false}, {5.0, 0, false},      {5.5, 17, true},      {5.8, 17, true},
        {5.9, 17, false},         {2010.03, 17, false}, {2010.04, 20, false}, {100.0, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? std::to_string(*c.version) : "no version");
        const auto host = loadedHost(c.version);
        // This holds even for hosts that get no class: the plug-in reports its interface version
        // before or without registering anything.
        EXPECT_EQ(host->pluginInterfaceVersion(), VELL_PLUGIN_INTERFACE_VERSION);
        const RegisteredClass* cls = host->findClass("StringArray");
        if (c.methods == 0) {
            EXPECT_EQ(cls, nullptr);
            EXPECT_EQ(host->classCount(), 0u);
            continue;
        }
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->olderMethodForm, c.olderForm);
        EXPECT_EQ(cls->dataSize, sizeof(StringArrayStruct));
        EXPECT_EQ(cls->superName, "");
        EXPECT_EQ(cls->interfaces, std::vector<std::string>{"IStringIterator"});
        EXPECT_EQ(cls->flags, VELL_CLASS_FLAG_STANDARD);
        EXPECT_NE(cls->initRoutine, nullptr);
        EXPECT_NE(cls->finalizer, nullptr);
        ASSERT_EQ(cls->methods.size(), c.methods);
        for (std::size_t k = 0; k < c.methods; ++k) {
            const auto& m = cls->methods[k];
            EXPECT_EQ(m.declaration, kDeclarations[k]);
            EXPECT_NE(m.routine, nullptr);
            // Item is the one declaration with a setter; every other method must leave that field
            // null.
            EXPECT_EQ(m.setter != nullptr, m.declaration == "Item(n as Integer) as String");
            EXPECT_EQ(m.flags, c.olderForm ? 0u : VELL_METHOD_FLAG_STANDARD);
        }
        // Building the table does not throw when entries are missing. They show up in
        // unboundEntries, and an exception comes only from requireAll or from asking for a missing
        // entry.
        const PluginEntryTable table(*host);
        if (c.methods == 20) {
            EXPECT_NO_THROW(table.requireAll());
        } else {
            EXPECT_EQ(
                table.unboundEntries(),
                (std::vector<std::string>{"StringArray.Operator_Subscript(index as Integer) as String",
                                          "StringArray.Operator_Subscript(index as Integer,assigns value as String)",
                                          "StringArray.Operator_Redim(newSize as Integer)"}));
            EXPECT_THROW(table.entry<StringArrayEntry::Redim>(), PluginError);
            // A missing operator must not spoil the rest: entries that were registered stay usable
            // on a 17-method host.
            EXPECT_NO_THROW(table.entry<StringArrayEntry::Append>());
        }
    }
}

TEST(PluginHostBinding, BindsEveryEntryInSlotOrderByItsText)
{
    const auto host = loadedHost();
    const PluginEntryTable table(*host);
    table.requireAll();
    const RegisteredClass* cls = host->findClass("StringArray");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(table.slot(0), cls->initRoutine);
    EXPECT_EQ(table.slot(1), cls->finalizer);
    // Slots 0 and 1 hold the init routine and the finalizer, so method k sits in slot k + 2. The
    // 20 methods fill slots 2 to 21, and Item's setter follows in slot 22.
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(PluginEntryTable::entryText(k + 2), "StringArray." + kDeclarations[k]);
        EXPECT_EQ(table.slot(k + 2), cls->methods[k].routine);
    }
    EXPECT_EQ(table.slot(22), cls->methods[8].setter);
    EXPECT_EQ(PluginEntryTable::entryText(22), "StringArray.Item(n as Integer) as String.Set");
    // Texts are looked up exactly as stored.
    EXPECT_EQ(host->lookupEntrypoint("StringArray.append(item as String)"), nullptr);
    EXPECT_EQ(host->lookupEntrypoint("StringArray.Append(item as String) "), nullptr);
    // Append has no setter, so its text with the suffix must find nothing, although Item's does.
    EXPECT_EQ(host->lookupEntrypoint("StringArray.Append(item as String).Set"), nullptr);
    EXPECT_EQ(host->lookupEntrypoint("Other.Append(item as String)"), nullptr);
    EXPECT_THROW(table.slot(PluginEntryTable::SlotCount), PluginError);
}

TEST(PluginHostBinding, MissingHostFunctionsRegisterNothingAndBindingSaysWhy)
{
    // Each pass takes away one function the plug-in needs, and losing a single one must be enough
    // to stop the registration.
    for (const char* name : {VELL_REGISTER_PLUGIN_VERSION_NAME, VELL_LOCK_STRING_NAME, VELL_UNLOCK_STRING_NAME,
                             VELL_STRING_STR_COMPARE_NAME, VELL_PLUGIN_REGISTER_CLASS_NAME}) {
        SCOPED_TRACE(name);
        auto host = makeHost();
        host->substituteHostFunction(name, nullptr);
        host->loadPlugin(builtStringArrayPlugin());
        EXPECT_EQ(host->classCount(), 0u);
        const PluginEntryTable table(*host);
        EXPECT_EQ(table.unboundEntries().size(), PluginEntryTable::SlotCount);
        try {
            table.requireAll();
            ADD_FAILURE() << "binding did not fail";
        } catch (const PluginError& e) {
            // The message must name both the entry that could not be bound and the host function
            // whose absence caused it, since the entry alone would not lead to the cause.
            EXPECT_TRUE(mentions(e, "\"StringArray.Append(item as String)\"")) << e.what();
            EXPECT_TRUE(mentions(e, std::string("\"") + name + "\"")) << e.what();
        }
        // The application's list reports the error rather than calling through nothing.
        EXPECT_THROW(StringArray list(table), PluginError);
    }
}

TEST(PluginHostLoading, LoadsOnlyAbsolutePathsInsideThePluginFolder)
{
    const auto plugin = builtStringArrayPlugin();
    const auto folder = plugin.parent_path();
    auto host = makeHost();
    // Expects the load to fail and the message to contain the given reason, so a path refused for
    // another reason fails the test too.
    const auto refused = [&](const std::filesystem::path& p, const std::string& why) {
        try {
            host->loadPlugin(p);
            ADD_FAILURE() << p << " was loaded";
        } catch (const PluginError& e) {
            EXPECT_TRUE(mentions(e, why)) << e.what();
        }
    };
    refused(plugin.filename(), "absolute path");
    // This path starts with the folder's name but resolves to its parent, so comparing the leading
    // text alone would let it through.
    refused(folder / ".." / plugin.filename(), "not in the program's plug-in folder");
    // The path leaves the folder, enters it again and then climbs two levels, ending outside.
    refused(folder / ".." / folder.filename() / ".." / ".." / "x.so", "not in the program's");
    refused("/usr/lib/x.so", "not in the program's plug-in folder");
    // The path lies inside the folder, so it passes that check and fails for the absent file
    // instead.
    refused(folder / "NoSuchPlugin.so", "is missing");

    // A file in the folder that is no library.
    const auto temp = std::filesystem::temp_directory_path() / ("quillary-plugins-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs at the same time from sharing the folder.
    std::filesystem::create_directories(temp);
    std::ofstream(temp / "Broken.so") << "not a library";
    PluginHost other(PluginHost::ProgramVersion, temp);
    EXPECT_THROW(other.loadPlugin(temp / "Broken.so"), PluginError);
    PluginHost noFolder(PluginHost::ProgramVersion, temp / "missing");
    EXPECT_THROW(noFolder.loadPlugin(temp / "missing" / "x.so"), PluginError);
    std::filesystem::remove_all(temp);

    // None of the refused paths may have left a class behind in this host.
    EXPECT_EQ(host->classCount(), 0u);
    host->loadPlugin(plugin);
    host->loadPlugin(folder / "." / plugin.filename()); // the same plug-in again: nothing
    EXPECT_EQ(host->classCount(), 1u);
    EXPECT_TRUE(host->loadProblems().empty());
}

TEST(PluginHostLoading, ProgramFolderIsBesideTheExecutable)
{
    const auto folder = PluginHost::programPluginFolder();
    EXPECT_TRUE(folder.is_absolute());
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    // For an executable at /opt/app/bin/quillary this gives /opt/app/lib/quillary/plugins: two
    // levels up, then down again.
    EXPECT_EQ(folder, (exe.parent_path().parent_path() / "lib" / "quillary" / "plugins"));
}

TEST(PluginHostLoading, PluginExportsOnlyItsEntry)
{
    void* handle = dlopen(builtStringArrayPlugin().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "VellPluginMain"), nullptr);
    // Internal names must stay hidden, so that they cannot clash with symbols of the program or of
    // other plug-ins.
    for (const char* hidden : {"StringArrayAppend", "PluginEntry", "InternalSort", "ELockString"})
        EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden;
    dlclose(handle);
}

TEST(PluginHostObjects, WrapperCreatesAppendsSortsAndReads)
{
    const auto host = loadedHost();
    const PluginEntryTable table(*host);
    table.requireAll();
    // Taken before the list exists, so the last check can tell whether any string outlived it.
    const auto live = liveHostStrings();
    {
        StringArray list(table);
        for (const char* title : {"Untitled 2", "zebra", "Äpfel", "apple", "Untitled 10"})
            list.append(title);
        EXPECT_EQ(list.count(), 5);
        list.sort(true);
        // Digits compare as characters, so "Untitled 10" precedes "Untitled 2". "Äpfel" comes last
        // because ä (U+00E4) lies above z (U+007A).
        const std::vector<std::string> expected = {"apple", "Untitled 10", "Untitled 2", "zebra", "Äpfel"};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(list.item(k), expected[k]);
        EXPECT_EQ(list.item(5), "");
        EXPECT_EQ(list.item(-1), "");
        StringArray moved = std::move(list);
        EXPECT_EQ(moved.count(), 5);
        // The move passes the object on rather than creating a second one, and it must be released
        // just once when the scope ends.
        EXPECT_EQ(host->liveObjects(), 1u);
    }
    EXPECT_EQ(host->liveObjects(), 0u);
    EXPECT_EQ(liveHostStrings(), live);
}
