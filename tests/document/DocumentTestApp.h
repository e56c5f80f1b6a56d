#pragma once
// The application object for tests of the document window. Including this header in a test
// program registers a GoogleTest environment that makes one App (preferences in memory, at
// their defaults) before the first test and deletes it after the last; it runs headless on
// the offscreen platform unless the environment names another. Closing the last window does
// not quit.
#include "app/App.h"
#include "support/MemoryUserDefaults.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace doctest {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        guitest::TestArguments& arguments = guitest::headlessArguments();
        m_app = std::make_unique<App>(arguments.argc, arguments.argv);
        m_app->setQuitWhenLastDocumentCloses(false);
        m_app->initPreferences(std::make_shared<MemoryUserDefaults>());
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<App> m_app;
};

inline ::testing::Environment* const appEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Runs the deletions that closed windows asked for.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace doctest
