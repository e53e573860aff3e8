#pragma once

#include "tasks/TaskScripts.h"

#include <array>
#include <ctime>
#include <string>
#include <vector>

// Scheduled tasks on this system: the script lies in ConfFolder + "Scheduled scripts/", and the
// user's crontab (or, for "On login", an XDG autostart entry) runs it. Each crontab entry follows
// a marker line naming its task, so a second schedule of that name replaces it.

enum class ScheduleKind {
    Hourly,
    Daily,
    Weekly,
    Monthly,
    Once,
    OnStart,
    OnLogin
};

struct ScheduleRequest {
    std::string taskName;
    int kind = 2;                   // the index of the kind box; outside 0..6: no kind
    int interval = 1;               // 1..23
    std::array<bool, 7> weekdays{}; // Sunday .. Saturday
    std::array<bool, 12> months{};  // January .. December
    int dayIndex = 0;               // 0..30 days 1..31, 31 the last day
    int hour = 12;
    int minute = 0;
    bool otherUser = false; // "Run as different user": refused, its password is never read
};

enum class ScheduleStatus {
    Created,
    OtherUserRefused,    // running as another user is not offered here
    BadTaskName,         // the name is no plain file name
    IntervalNotPossible, // weekly with an interval above 1
    NothingTicked,       // weekly without days, monthly without months
    ScriptRefused,       // the script check refused the text
    CannotWriteScript,
    CannotStartCrontab, // crontab is not installed
    CrontabFailed,      // crontab ended with another exit code or took too long
};

struct ScheduleEnvironment {
    std::string confFolder;      // ends with "/"
    std::string autostartFolder; // $XDG_CONFIG_HOME/autostart/
    std::string crontabProgram = "crontab";
    int metacharacterMode = 0;
    std::time_t now = 0; // for "Once"
    int crontabTimeLimitMs = 10000;
};

struct ScheduleResult {
    ScheduleStatus status = ScheduleStatus::ScriptRefused;
    std::string scriptPath;
    std::string entry; // the crontab line, or the autostart file
    // What crontab said of its failure, or the system's words for a file that could not be
    // written; empty where the status says it all.
    std::string words;
};

// Why a schedule was not created, in words the user can act on; empty for a created one and for
// a script the check refused (it said why).
std::string ScheduleFailureReason(const ScheduleResult& result);

// The five time fields of a crontab line ("@reboot" for "On start"); empty with status set when
// the kind cannot be expressed. Not used for "On login".
std::string CronTiming(const ScheduleRequest& request, std::time_t now, ScheduleStatus& status);

// The crontab line that runs the script at the request's times.
std::string CronLine(const ScheduleRequest& request, const std::string& scriptPath, std::time_t now,
                     ScheduleStatus& status);

// The crontab text with the task's earlier entry (marker line and the line after it) replaced
// by the new one, or appended.
std::string ReplaceCrontabEntry(const std::string& crontab, const std::string& taskName,
                                const std::string& line);

// The program's entries of a crontab text: each marker line with the line after it.
std::vector<std::string> ProgramCrontabEntries(const std::string& crontab);

// The user's crontab as "crontab -l" lists it; empty when there is none or it cannot be read.
std::string ReadUserCrontab(const std::string& crontabProgram, int timeLimitMs = 10000);

// Checks the request and the script, writes the script and registers it.
ScheduleResult AddSchedule(const ScheduleRequest& request, const std::string& consoleText,
                           const ScheduleEnvironment& environment, const ScriptCheckHooks& hooks);
