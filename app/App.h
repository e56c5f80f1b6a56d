#pragma once
#include "ApplicationPreferences.h"

#include <QApplication>

// The single application object, reached everywhere through App::instance(). It carries the
// cached preferences with their getters and setters (ApplicationPreferences).
class App : public QApplication, public ApplicationPreferences {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // The running application object; null when none exists.
    static App* instance();
};
