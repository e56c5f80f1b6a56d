#include "app/App.h"
#include "app/Startup.h"

int main(int argc, char** argv)
{
    App app(argc, argv);
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    return runQuillary(app, files);
}
