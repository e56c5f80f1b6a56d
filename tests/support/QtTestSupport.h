#pragma once
// Helpers shared by the test programs of the Qt layers: readable Qt values in failure
// messages, and the headless platform.
#include <QByteArray>
#include <QKeySequence>
#include <QString>
#include <QtGlobal>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QKeySequence& keys, std::ostream* os)
{
    *os << keys.toString(QKeySequence::PortableText).toStdString();
}

namespace GuiTest {

// The arguments of the test application, and the offscreen platform unless the environment
// names another. Call before the QApplication is made.
struct TestArguments {
    int argc = 1;
    char* argv[2] = {name, nullptr};
    static inline char name[] = "quillary-tests";
};

inline TestArguments& headlessArguments()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static TestArguments arguments;
    return arguments;
}

} // namespace GuiTest
