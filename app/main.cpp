#include "app/App.h"
#include "app/Startup.h"
#include "platform/gui/SingleInstance.h"
#include "platform/process/MemoryReuse.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemoryForReuse();
    // A start that finds Quillary running hands its files over before it makes anything of
    // its own. Qt's options ("-style fusion") are known only to the application object: a
    // start with an option offers its files once that is made.
    Gui::SingleInstance instance(argc - 1, argv + 1);
    const bool onlyFiles = std::none_of(argv + 1, argv + argc, [](const char* argument) { return argument[0] == '-'; });
    QStringList files;
    if (onlyFiles) {
        std::vector<std::string> named(argv + 1, argv + argc);
        std::string workingFolder = "/";
        if (char* folder = ::getcwd(nullptr, 0)) {
            workingFolder = folder;
            std::free(folder);
        }
        if (const std::optional<int> status = endOfStart(instance.start(named, workingFolder)))
            return *status;
        for (const std::string& file : named)
            files.append(QFile::decodeName(QByteArray::fromStdString(file)));
    }
    App app(argc, argv);
    if (!onlyFiles) {
        files = QCoreApplication::arguments();
        files.removeFirst();
    }
    return runQuillary(app, files, {}, &instance);
}
