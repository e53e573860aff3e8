#pragma once

#include "config/SessionState.h"
#include "config/Startup.h"

// What the configuration load and the saving of the state call in the main window and in the
// subsystems around it; the window wing answers (window/MainWindowHooks.h).
class WindowHooks : public StartupHooks, public SessionHooks {};
