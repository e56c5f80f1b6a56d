#pragma once
// The application object for tests of the Qt layers. Including this header in a test program
// registers a GoogleTest environment that makes one Gui::Application before the first test
// and deletes it after the last. It runs headless: QT_QPA_PLATFORM is set to "offscreen"
// unless the environment names another platform. Listing the tests makes no application.
#include "platform/gui/Application.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace GuiTest {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        TestArguments& arguments = headlessArguments();
        m_app = std::make_unique<Gui::Application>(arguments.argc, arguments.argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<Gui::Application> m_app;
};

inline ::testing::Environment* const applicationEnvironment = ::testing::AddGlobalTestEnvironment(
    new ApplicationEnvironment);

} // namespace GuiTest
