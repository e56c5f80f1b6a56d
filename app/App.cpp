#include "App.h"

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}
