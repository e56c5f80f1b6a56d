#pragma once
// Gives the test program a configuration folder of its own ($XDG_CONFIG_HOME) for its whole run,
// removed at the end, so that what Qt keeps there is not left in the user's: a file dialog
// writes the folders it visited to QtProject.conf when it closes. Including this header registers
// the GoogleTest environment that does it.
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace TestSupport {

class PrivateConfigFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A death test's child runs with its parent's folder, which the parent removes.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty())
            return;
        std::string folder = (std::filesystem::temp_directory_path() / "quillary-config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // Qt takes the folder of its settings files once, at the first settings file it opens.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(folder));
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

inline ::testing::Environment* const privateConfigFolder = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

} // namespace TestSupport
