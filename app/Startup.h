#pragma once
#include "platform/gui/SingleInstance.h"

#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

class App;

// The program's start-up and run. First the files are offered to a Quillary that runs
// already for this user and display (Gui::SingleInstance): when it takes them, this start
// ends with status 0 before it shows anything. Otherwise the start binds the plug-in and
// makes the file types, the menu bar and the application's menu handlers (App::_Startup),
// then, inside the event loop, runs App::Event_Open and opens the files named (in order) or,
// with none, one new untitled window. When later starts cannot reach this program, a message
// says why. From then on it opens the files of later starts as they come, by the same road
// (none: a new untitled window), once no modal dialog is up. A plug-in that cannot be
// loaded or bound shows an error and gives status 1. Returns the exit status: 0 for a normal
// quit, non-zero after a fatal error or a failed preference load. An empty pluginFolder
// means the program's own plug-in folder.
//
// instance is the SingleInstance whose start the program ran before it made the application
// object; without one, the files are offered here.
int runQuillary(App& app, const QStringList& files, const std::filesystem::path& pluginFolder = {},
                Gui::SingleInstance* instance = nullptr);

// How a start ends before it makes anything of its own: with status 0 when a running Quillary
// took its files, with status 1 when it has nothing to open; nothing when it goes on (it
// listens for later starts, or runs alone).
std::optional<int> endOfStart(Gui::SingleInstance::Start start);

// Queues the start-up events (Event_Open, then the files or a new document) to run when the
// event loop starts; started runs after them, unless the application is quitting by then.
void queueStartupEvents(App& app, const QStringList& files, std::function<void()> started = {});
