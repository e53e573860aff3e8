/*
 * Turns the number of a configured application, with an optional file name, into an AppLaunch that
 * says what to start; nothing is started here. Simple applications pass their command as a single
 * argument, while advanced ones build a whole line around the quoted name and split it into words.
 * Both check the slot number and the command before filling in the arguments. The remaining
 * functions work out captions and visibility from the same slots.
 */
#include "tools/CustomAppRun.h"

#include "platform/CommandWords.h"
#include "platform/OpenWithApplication.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/WebSearchSites.h"

namespace tools {

namespace {

// Slots count from 1 and index the arrays directly, so this must pass before a number is cast to
// size_t, where a negative one would become huge.
bool SimpleIndex(int app) {
    return app >= 1 && app <= int(kCustomAppCount);
}

bool AdvancedIndex(int app) {
    return app >= 1 && app <= int(kAdvancedAppCount);
}

AppLaunch Refusal(AppLaunch::Kind kind, const std::string& text) {
    AppLaunch launch;
    launch.kind = kind;
    launch.refused = text;
    return launch;
}

// The command's own check: an empty command ends silently, a refused one is reported.
bool CommandRefused(const std::string& command, int metacharacterMode, AppLaunch& launch) {
    // The launch stays untouched here, so the caller returns it as default-constructed, the same
    // result as for a slot out of range.
    if (command.empty()) return true;
    if (IsUnsafeCommandLine(command, metacharacterMode) != 0) {
        launch = Refusal(AppLaunch::Kind::UnsafeLine, command);
        return true;
    }
    return false;
}

} // namespace

AppLaunch PlanCustomAppWithoutFile(const CustomApps& apps, int app, int metacharacterMode) {
    AppLaunch launch;
    if (!SimpleIndex(app)) return launch;
    const std::string& command = apps.commands[size_t(app)];
    if (CommandRefused(command, metacharacterMode, launch)) return launch;
    launch.kind = IsWebAddress(command) ? AppLaunch::Kind::Opener : AppLaunch::Kind::Program;
    // The command is not split: "tool -x" would be one argument, spaces included.
    launch.arguments = {command};
    return launch;
}

AppLaunch PlanCustomApp(const CustomApps& apps, int app, const std::string& fileName,
                        int metacharacterMode) {
    if (fileName.empty()) return PlanCustomAppWithoutFile(apps, app, metacharacterMode);
    // The name is judged before the slot, so a bad name is reported even when the slot is out of
    // range or empty.
    if (IsUncarriableName(fileName) != 0)
        return Refusal(AppLaunch::Kind::BadName, VisibleName(fileName));
    AppLaunch launch;
    if (!SimpleIndex(app)) return launch;
    const std::string& command = apps.commands[size_t(app)];
    if (CommandRefused(command, metacharacterMode, launch)) return launch;
    if (IsWebAddress(command)) {
        // "&", "#", "?" and "%" in a name would change the request: the name is encoded.
        launch.kind = AppLaunch::Kind::Opener;
        launch.arguments = {command + WebSearchQuery(NameAfterDelimiter(fileName))};
        return launch;
    }
    launch.kind = AppLaunch::Kind::Program;
    // As an argument of its own, a name with spaces needs no quoting.
    launch.arguments = {command, platform::PathArgument(fileName)};
    return launch;
}

AppLaunch PlanAdvancedApp(const CustomApps& apps, int app, const std::string& fileName,
                          int metacharacterMode) {
    if (!fileName.empty() && IsUncarriableName(fileName) != 0)
        return Refusal(AppLaunch::Kind::BadName, VisibleName(fileName));
    AppLaunch launch;
    if (!AdvancedIndex(app)) return launch;
    const size_t k = size_t(app);
    // No space is added around the name: before "tool -i " and after " -v" give four words, the
    // name being the third, but "tool -i" would fuse with it.
    const std::string line =
        fileName.empty()
            ? apps.alternative[k]
            : apps.before[k] + QuoteForCommandLine(GuardFileName(fileName, 0)) + apps.after[k];
    if (CommandRefused(line, metacharacterMode, launch)) return launch;
    if (line.find(kRejectedString) != std::string::npos)
        return Refusal(AppLaunch::Kind::UnsafeLine, line);
    // The quoted name is one word of the line; the line is never read by a shell.
    launch.arguments = platform::SplitCommandWords(line, false);
    // A line that is not empty may still hold no words; it then ends silently like an empty
    // command.
    if (launch.arguments.empty()) return AppLaunch{};
    launch.kind = AppLaunch::Kind::Program;
    return launch;
}

std::string AdvancedAppSample(const CustomApps& apps, int app) {
    if (!AdvancedIndex(app)) return {};
    return apps.before[size_t(app)] + QuoteForCommandLine("%f") + apps.after[size_t(app)];
}

// The name in the grid wins, then the command's last part, then the whole command if that part is
// empty.
std::string CustomAppCaption(const CustomAppsState& state, int app) {
    if (!SimpleIndex(app)) return {};
    const std::string name = state.StringGridCustEdit.Cell(1, size_t(app));
    if (!name.empty()) return name;
    const std::string& command = state.apps.commands[size_t(app)];
    const std::string file = NameAfterDelimiter(command);
    return file.empty() ? command : file;
}

bool CustomAppVisible(const CustomAppsState& state, int app) {
    return SimpleIndex(app) && !state.apps.commands[size_t(app)].empty();
}

std::string AdvancedAppCaption(const CustomAppsState& state, int app) {
    if (!AdvancedIndex(app)) return {};
    const std::string name = state.StringGridCustEditAdv.Cell(1, size_t(app));
    return name.empty() ? AdvancedAppSample(state.apps, app) : name;
}

// The alternative line does not count: a slot with only that one filled stays hidden.
bool AdvancedAppVisible(const CustomAppsState& state, int app) {
    return AdvancedIndex(app) &&
           !(state.apps.before[size_t(app)] + state.apps.after[size_t(app)]).empty();
}

bool AnyAdvancedAppVisible(const CustomAppsState& state) {
    for (int app = 1; app <= int(kAdvancedAppCount); ++app)
        if (AdvancedAppVisible(state, app)) return true;
    return false;
}

} // namespace tools
