/*
 * Turns a schedule request into something the system runs by itself: a shell script plus a crontab
 * line, or a desktop autostart entry for a login task. AddSchedule drives the work: it refuses bad
 * requests first, then writes the script, then registers it, and puts the earlier script back if
 * registering fails. The crontab is edited as one text that is listed, changed and installed
 * whole, in which a task is found by its marker line. The timing functions take the current time
 * as an argument, so they keep no state and give the same line for the same input.
 */
#include "tasks/TaskSchedules.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "util/FileNameRules.h"

#include <cerrno>
#include <filesystem>

namespace {

// The leading "#" makes the marker a comment to cron, so it can sit in the table beside the
// command. Tables already installed hold this exact text: with another marker, their entries would
// no longer be found, replaced or listed.
constexpr const char* kMarker = "# tessaro task: ";

std::string Number(int value) {
    return std::to_string(value);
}

// The ticked positions as a cron list, each plus offset ("0,5", "1,12").
std::string TickedList(const bool* ticks, size_t count, int offset) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
        if (!ticks[i]) continue;
        if (!list.empty()) list += ',';
        list += Number(int(i) + offset);
    }
    return list;
}

// The name becomes part of a file name, a crontab marker line and a desktop entry. A "/" would
// lead out of the script folder, a line break would split the marker or the entry, and cron gives
// "%" a meaning of its own in a command.
bool IsPlainTaskName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\r\n%") == std::string::npos &&
           GuardFileName(name, 0) != kRejectedString && IsInvalidItemName(name) == 0;
}

// Exec= of a desktop entry: the path in double quotes, with the characters that need it escaped.
std::string DesktopExecQuoted(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        // Two backslashes go into the file because it is unescaped twice: once as a desktop entry
        // string, once as a quoted Exec argument. A "$" is written as \\$, read as \$ and ends as
        // "$". A "%" is doubled since a single one starts a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
        if (c == '%')
            quoted += "%%";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// The day on which the clock next shows the request's hour:minute.
std::tm NextDayAtTime(const ScheduleRequest& request, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    // The comparison is in minutes of the day, and an equal minute counts as past: at 14:30 a
    // request for 14:30 means tomorrow, a request for 14:31 today.
    if (local.tm_hour * 60 + local.tm_min >= request.hour * 60 + request.minute) {
        local.tm_mday += 1;
        // -1 lets mktime work out whether daylight saving holds on the new day. mktime also
        // carries an overflowing day, so 32 January becomes 1 February and 32 December moves the
        // year on.
        local.tm_isdst = -1;
        std::time_t tomorrow = std::mktime(&local);
        localtime_r(&tomorrow, &local);
    }
    return local;
}

// The crontab text without the task's entry (its marker line and the line after it).
std::string WithoutCrontabEntry(const std::string& crontab, const std::string& taskName) {
    const std::string marker = kMarker + taskName;
    std::string result;
    bool skipNext = false;
    // ScriptLines drops blank lines and carriage returns, so the rebuilt table has neither, and
    // each line ends in LF. The marker must match as a whole line: removing task "copy" leaves
    // "copy2" alone.
    for (const std::string& existing : ScriptLines(crontab)) {
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (existing == marker) {
            skipNext = true;
            continue;
        }
        result += existing + "\n";
    }
    return result;
}

// What a tool said, trimmed of blank lines at its end.
std::string SaidWords(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Replaces the task's crontab entry by line, or removes it when line is empty; words receives
// what crontab said of its failure.
ScheduleStatus UpdateCrontab(const ScheduleEnvironment& environment, const std::string& taskName,
                             const std::string& line, std::string& words) {
    const std::string program = platform::FindExecutable(environment.crontabProgram);
    if (program.empty()) return ScheduleStatus::CannotStartCrontab;
    const platform::ProcessOutcome listed =
        platform::RunWithTimeLimit({program, "-l"}, environment.crontabTimeLimitMs);
    // A program that did not start is told apart from one that ran and failed, because the user is
    // given a different reason for each.
    if (listed.exitCode == platform::kExitCannotStart) return ScheduleStatus::CannotStartCrontab;
    std::string current = listed.output;
    if (listed.exitCode != 0) {
        // "no crontab for USER" is an empty table; any other failure keeps the table untouched.
        if (listed.output.find("no crontab for") == std::string::npos) {
            words = SaidWords(listed.output);
            return ScheduleStatus::CrontabFailed;
        }
        current.clear();
    }
    const std::string wanted = line.empty() ? WithoutCrontabEntry(current, taskName)
                                            : ReplaceCrontabEntry(current, taskName, line);
    // With nothing to change, as when removing a task from a table that has no entry for it, the
    // installing run is spared.
    if (wanted == current) return ScheduleStatus::Created;
    // "crontab -" replaces the whole table by its standard input, so the full text is handed over,
    // other programs' lines included.
    const platform::ProcessOutcome installed =
        platform::RunWithTimeLimit({program, "-"}, environment.crontabTimeLimitMs, wanted);
    if (installed.exitCode == 0) return ScheduleStatus::Created;
    words = SaidWords(installed.output);
    return ScheduleStatus::CrontabFailed;
}

} // namespace

// Status is written only on failure, together with an empty result, so the caller sets it
// beforehand. "On login" has no case here and ends in the default one.
std::string CronTiming(const ScheduleRequest& request, std::time_t now, ScheduleStatus& status) {
    const std::string minute = Number(request.minute), hour = Number(request.hour);
    const int interval = std::max(1, request.interval);
    switch (request.kind) {
    case int(ScheduleKind::Hourly):
        return minute + " */" + Number(interval) + " * * *";
    case int(ScheduleKind::Daily):
        return minute + " " + hour + " */" + Number(interval) + " * *";
    case int(ScheduleKind::Weekly): {
        if (interval > 1) {
            status = ScheduleStatus::IntervalNotPossible;
            return {};
        }
        // Position 0 is Sunday, as in cron's own numbering, so no offset is added; months count
        // from 1 in cron and get one.
        const std::string days = TickedList(request.weekdays.data(), 7, 0);
        if (days.empty()) status = ScheduleStatus::NothingTicked;
        return days.empty() ? std::string() : minute + " " + hour + " * * " + days;
    }
    case int(ScheduleKind::Monthly): {
        const std::string months = TickedList(request.months.data(), 12, 1);
        if (months.empty()) {
            status = ScheduleStatus::NothingTicked;
            return {};
        }
        // Index 14 gives day 15. For the last day, cron wakes the line on each day from 28 to 31
        // and the test that CronLine puts before the command lets one of them through.
        const std::string day = request.dayIndex >= 31 ? "28-31" : Number(request.dayIndex + 1);
        return minute + " " + hour + " " + day + " " + months + " *";
    }
    case int(ScheduleKind::Once): {
        const std::tm day = NextDayAtTime(request, now);
        return minute + " " + hour + " " + Number(day.tm_mday) + " " + Number(day.tm_mon + 1) +
               " *";
    }
    case int(ScheduleKind::OnStart):
        return "@reboot";
    default:
        status = ScheduleStatus::NothingTicked; // no kind chosen
        return {};
    }
}

std::string CronLine(const ScheduleRequest& request, const std::string& scriptPath, std::time_t now,
                     ScheduleStatus& status) {
    const std::string timing = CronTiming(request, now, status);
    if (timing.empty()) return {};
    // The tests put before the command write "%" as "\%", because cron ends the command at a bare
    // one. In April the last-day test fails on the 28th and 29th and passes on the 30th. The
    // "Once" test takes its year from the same day as the timing: asked on 31 December at 23:00
    // for 08:00, both mean 1 January of the next year.
    std::string command = ShellQuoteWord(scriptPath);
    // cron has no "last day of the month": days 28 to 31 run when tomorrow is the 1st.
    if (request.kind == int(ScheduleKind::Monthly) && request.dayIndex >= 31)
        command = "[ \"$(date -d tomorrow +\\%d)\" = 01 ] && " + command;
    // cron has no year field: "Once" runs only in the year it was meant for.
    if (request.kind == int(ScheduleKind::Once))
        command = "[ \"$(date +\\%Y)\" = " + Number(NextDayAtTime(request, now).tm_year + 1900) +
                  " ] && " + command;
    return timing + " " + command;
}

std::string ReplaceCrontabEntry(const std::string& crontab, const std::string& taskName,
                                const std::string& line) {
    // The new entry goes to the end of the table, even when the old one stood in the middle.
    return WithoutCrontabEntry(crontab, taskName) + kMarker + taskName + "\n" + line + "\n";
}

std::vector<std::string> ProgramCrontabEntries(const std::string& crontab) {
    std::vector<std::string> entries;
    bool takeNext = false;
    for (const std::string& line : ScriptLines(crontab)) {
        if (takeNext || line.rfind(kMarker, 0) == 0) entries.push_back(line);
        // The flag falls back after one line, so entries are read in pairs: a marker, then
        // whatever line follows it, as WithoutCrontabEntry does.
        takeNext = !takeNext && line.rfind(kMarker, 0) == 0;
    }
    return entries;
}

// An empty result may mean no crontab, no program or a failed listing. UpdateCrontab therefore
// does its own listing: taking a failure for an empty table would overwrite the user's other
// entries.
std::string ReadUserCrontab(const std::string& crontabProgram, int timeLimitMs) {
    const std::string program = platform::FindExecutable(crontabProgram);
    if (program.empty()) return "";
    const platform::ProcessOutcome listed =
        platform::RunWithTimeLimit({program, "-l"}, timeLimitMs);
    return listed.exitCode == 0 ? listed.output : "";
}

ScheduleResult AddSchedule(const ScheduleRequest& request, const std::string& consoleText,
                           const ScheduleEnvironment& environment, const ScriptCheckHooks& hooks) {
    ScheduleResult result;
    // Returns a copy of the result as filled so far, so the script path and the words reach
    // ScheduleFailureReason.
    auto fail = [&result](ScheduleStatus status) {
        result.status = status;
        return result;
    };
    if (request.otherUser) return fail(ScheduleStatus::OtherUserRefused);
    if (!IsPlainTaskName(request.taskName)) return fail(ScheduleStatus::BadTaskName);
    const std::string folder = environment.confFolder + "Scheduled scripts/";
    result.scriptPath = folder + request.taskName + ".sh";
    // The task name has been checked, but the configuration folder before it may still hold such a
    // character.
    if (result.scriptPath.find_first_of("%\r\n") != std::string::npos)
        return fail(ScheduleStatus::CannotWriteScript); // cron would cut the line at "%"

    const bool onLogin = request.kind == int(ScheduleKind::OnLogin);
    std::string line;
    if (!onLogin) {
        ScheduleStatus status = ScheduleStatus::Created;
        line = CronLine(request, result.scriptPath, environment.now, status);
        if (line.empty()) return fail(status);
        // Without crontab no schedule can be made: no script is written for it.
        if (platform::FindExecutable(environment.crontabProgram).empty())
            return fail(ScheduleStatus::CannotStartCrontab);
    }
    // This check may ask the user through the hooks, so it comes after the refusals that need no
    // answer and before anything is written.
    if (CheckScriptText(consoleText, environment.metacharacterMode, hooks) != 0)
        return fail(ScheduleStatus::ScriptRefused);

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) result.words = error.message();
    // The script an earlier schedule of that name runs, put back should this one not be made.
    const std::optional<std::string> earlier = platform::ReadRegularFile(result.scriptPath);
    if (error || !WriteShellScript(result.scriptPath, consoleText)) {
        if (result.words.empty()) result.words = platform::ReasonText(errno);
        return fail(ScheduleStatus::CannotWriteScript);
    }
    // For use only once the new script has been written. An earlier crontab entry of that name
    // stays in the table when the update fails, and it must find its own script again.
    const auto putBack = [&result, &earlier] {
        std::error_code ignoredError;
        if (earlier)
            platform::WriteFileAtomicallyWithMode(result.scriptPath, *earlier, 0700);
        else
            std::filesystem::remove(result.scriptPath, ignoredError);
    };

    const std::string autostartEntry =
        environment.autostartFolder + "tessaro-" + request.taskName + ".desktop";
    if (onLogin) {
        std::filesystem::create_directories(environment.autostartFolder, error);
        result.entry = autostartEntry;
        const std::string entry = "[Desktop Entry]\nType=Application\nName=" + request.taskName +
                                  "\nExec=" + DesktopExecQuoted(result.scriptPath) +
                                  "\nTerminal=false\nX-Tessaro-Task=" + request.taskName + "\n";
        if (error || !platform::WriteFileAtomically(result.entry, entry)) {
            result.words = error ? error.message() : platform::ReasonText(errno);
            putBack();
            return fail(ScheduleStatus::CannotWriteScript);
        }
        // A task name is one schedule: an earlier crontab entry of that name goes, where there
        // is a crontab to edit (without one there is no such entry).
        std::string ignored;
        // The empty line asks for removal. The login entry is already in place, so the outcome
        // here does not change the result.
        UpdateCrontab(environment, request.taskName, "", ignored);
        result.status = ScheduleStatus::Created;
        return result;
    }

    const ScheduleStatus installed =
        UpdateCrontab(environment, request.taskName, line, result.words);
    if (installed != ScheduleStatus::Created) {
        putBack();
        return fail(installed);
    }
    // Removed only after crontab took the new line: had that failed, the earlier login task would
    // still be whole. A file that does not exist is no error here.
    std::filesystem::remove(autostartEntry, error); // an earlier "On login" of that name
    result.entry = line;
    result.status = ScheduleStatus::Created;
    return result;
}

std::string ScheduleFailureReason(const ScheduleResult& result) {
    const auto with = [&result](const std::string& text) {
        return result.words.empty() ? text : text + ": " + result.words;
    };
    switch (result.status) {
    case ScheduleStatus::Created:
    case ScheduleStatus::ScriptRefused:
        return "";
    case ScheduleStatus::OtherUserRefused:
        return "Your crontab runs tasks as you only: a task cannot run as another user here.";
    case ScheduleStatus::BadTaskName:
        return "The task name must be a plain file name (no \"/\", \"%\" or line break).";
    case ScheduleStatus::IntervalNotPossible:
        return "A weekly task runs every week: cron has no interval of several weeks.";
    case ScheduleStatus::NothingTicked:
        return "Tick at least one day or month, and choose when the task runs.";
    case ScheduleStatus::CannotWriteScript:
        // The same test as in AddSchedule tells the two causes of this status apart: a path that a
        // crontab line cannot carry, or a failed write, for which the system's words are added.
        return with(result.scriptPath.find_first_of("%\r\n") != std::string::npos
                        ? "Its script's path holds \"%\" or a line break, which a crontab line "
                          "cannot carry: " +
                              result.scriptPath
                        : "Its script cannot be written: " + result.scriptPath);
    case ScheduleStatus::CannotStartCrontab:
        return "The crontab program cannot be started: it is not installed (Debian's package "
               "\"cron\" has it).";
    case ScheduleStatus::CrontabFailed:
        return with("crontab did not take the task");
    }
    return "";
}
