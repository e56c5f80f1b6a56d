#pragma once
// The application object for tests of the Qt layers. Including this header in a test program
// registers a GoogleTest environment that makes one gui::Application before the first test
// and deletes it after the last. It runs headless: QT_QPA_PLATFORM is set to "offscreen"
// unless the environment names another platform. Listing the tests makes no application.
#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QKeySequence>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <ostream>

// Readable Qt values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QKeySequence& keys, std::ostream* os)
{
    *os << keys.toString(QKeySequence::PortableText).toStdString();
}

namespace guitest {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        static int argc = 1;
        static char name[] = "quillary-tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<gui::Application>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<gui::Application> m_app;
};

inline ::testing::Environment* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace guitest
