#include "app/App.h"
#include "app/Startup.h"
#include "platform/gui/SingleInstance.h"
#include "platform/process/MemoryReuse.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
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
        switch (instance.start(named, workingFolder)) {
        case Gui::SingleInstance::Start::HandedOver:
            return 0;
        case Gui::SingleInstance::Start::NothingToOpen:
            return 1;
        case Gui::SingleInstance::Start::Listening:
        case Gui::SingleInstance::Start::Alone:
            break;
        }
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
