#include "app/App.h"
#include "app/Startup.h"
#include "platform/core/MemoryReuse.h"

int main(int argc, char** argv)
{
    memoryreuse::keepFreedMemoryForReuse();
    App app(argc, argv);
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    return runQuillary(app, files);
}
