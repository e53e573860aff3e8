#pragma once

#include "tools/CustomApps.h"

#include <string>
#include <vector>

// How the user's applications start. Nothing goes through a shell: a simple application is its
// program with the file as its one argument (or the desktop's opener for a web address), an
// advanced application's line is split into words by the command builders' double-quote rule, so
// the item's name is always one argument, whatever it holds.
namespace tools {

struct AppLaunch {
    enum class Kind {
        Nothing,    // no such application, or an empty command: nothing is reported
        BadName,    // the file name is refused (text 683 + " " + refused)
        UnsafeLine, // the command is refused (text 684 + " " + refused)
        Program,    // start arguments[0] with the rest as its arguments
        Opener,     // hand arguments[0] (one address) to the desktop's opener
    };
    Kind kind = Kind::Nothing;
    std::vector<std::string> arguments;
    std::string refused;
};

// Simple application `app` (1..16) on fileName; an empty name runs it without a file. A web
// address gets the file's name (no folder) appended, percent-encoded.
AppLaunch PlanCustomApp(const CustomApps& apps, int app, const std::string& fileName,
                        int metacharacterMode);
AppLaunch PlanCustomAppWithoutFile(const CustomApps& apps, int app, int metacharacterMode);

// Advanced application `app` (1..8): before text + the quoted name + after text, or its
// alternative command when fileName is empty.
AppLaunch PlanAdvancedApp(const CustomApps& apps, int app, const std::string& fileName,
                          int metacharacterMode);

// The line an advanced application runs, with "%f" in the place of the quoted name (the sample
// of the settings page and the menu caption of an unnamed application).
std::string AdvancedAppSample(const CustomApps& apps, int app);

// Menu captions and visibility of the applications (the name of the grid, else the command's
// file name, else the command; the sample line for an advanced one).
std::string CustomAppCaption(const CustomAppsState& state, int app);
bool CustomAppVisible(const CustomAppsState& state, int app);
std::string AdvancedAppCaption(const CustomAppsState& state, int app);
bool AdvancedAppVisible(const CustomAppsState& state, int app);
// True when an advanced application has a before or after text.
bool AnyAdvancedAppVisible(const CustomAppsState& state);

} // namespace tools
