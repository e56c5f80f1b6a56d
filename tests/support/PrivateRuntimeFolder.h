#pragma once
// Gives the test program a runtime folder of its own ($XDG_RUNTIME_DIR) for its whole run, so
// that a Quillary it runs (App through runQuillary, or the quillary program it starts) neither
// hands its files to the program of another test that runs at the same time nor receives
// theirs. Including this header registers the GoogleTest environment that does it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace TestSupport {

class PrivateRuntimeFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string folder = (std::filesystem::temp_directory_path() / "quillary-runtime-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr); // mode 0700, as a runtime folder is
        m_folder = folder;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

inline ::testing::Environment* const privateRuntimeFolder = ::testing::AddGlobalTestEnvironment(
    new PrivateRuntimeFolder);

} // namespace TestSupport
