/*
 * Follows a task from its command text to a schedule the system can run: the text is checked,
 * written out as a shell script, and then registered in a crontab or as an autostart entry. The
 * script tests run the generated files with /bin/sh and judge them by output, exit code and the
 * files left behind. The timing tests compare strings against a fixed clock. The AddSchedule tests
 * work in a temporary folder with a fake crontab, and later steps build on the table left by
 * earlier ones. The hooks made by Answering replace the user and record the lines put to them.
 */
#include "tasks/TaskScripts.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "tasks/TaskSchedules.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace task_scripts_tests {

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// Reads the bytes unchanged, so line ends count in a comparison. A file that cannot be opened
// gives an empty string, which shows up as a mismatch against the literal texts expected below.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A crontab stand-in that keeps its table beside itself.
std::string WriteFakeCrontab(const TempFolder& folder) {
    // The script finds its own folder through $0, so a test can seed and read the table as
    // bin/table. With -l and no table it complains on stderr and exits 1, with - it replaces the
    // whole table from standard input, and any other argument exits 2. It is started by its path,
    // hence the execute bit.
    const std::string path =
        folder.Write("bin/crontab", "#!/bin/sh\n"
                                    "dir=$(dirname \"$0\")\n"
                                    "case \"$1\" in\n"
                                    "-l) [ -f \"$dir/table\" ] && exec cat \"$dir/table\";"
                                    " echo \"no crontab for tester\" >&2; exit 1;;\n"
                                    "-) exec cat > \"$dir/table\";;\n"
                                    "esac\nexit 2\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Gives one fixed answer to every question and notes the lines in whichever vectors were passed.
// splitName is left unset, so a test that wants it must add it to the returned hooks.
ScriptCheckHooks Answering(bool proceed, std::vector<std::string>* asked = nullptr,
                           std::vector<std::string>* warned = nullptr) {
    ScriptCheckHooks hooks;
    // The capture copies the pointer, not the vector: the vectors must outlive the hooks, and
    // clearing one between checks affects the same object the hooks write to.
    hooks.askProceed = [=](const std::string& line) {
        if (asked) asked->push_back(line);
        return proceed;
    };
    hooks.warn = [=](const std::string& line) {
        if (warned) warned->push_back(line);
    };
    return hooks;
}

} // namespace

TEST(TaskScripts, WordsReachTheProgramExactlyAsBuilt) {
    TempFolder folder;
    // Mixes quoted words, a bare word, shell characters inside quotes, Windows line ends and an
    // empty line.
    const std::string text = "\"printf\" \"[%s]\" \"a'b $HOME `x` ; c\" plain\r\n\r\n"
                             "\"printf\" \"(%s)\" \"two\"";
    const std::string script = ShellScriptFromText(text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The "set -e" line makes a failed command end the script.
    EXPECT_EQ(script.rfind("#!/bin/sh\nset -e\n", 0), 0u);
    // The shell does not treat a carriage return as a line end, so one left in would become part
    // of the last word of its command.
    EXPECT_EQ(script.find('\r'), std::string::npos);
    const std::string path = folder / "s.sh";
    ASSERT_TRUE(WriteShellScript(path, text));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. The owner must be able to run the script, while nobody
    // else may even read the paths in it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const auto run = platform::RunAndCapture({"/bin/sh", path});
    EXPECT_EQ(run.exitCode, 0);
    // printf repeats its format until the arguments are used up, so "[%s]" with two words prints
    // two bracketed parts. $HOME, the backticks and the semicolon come out as typed, which shows
    // that the shell expanded nothing.
    EXPECT_EQ(run.output, "[a'b $HOME `x` ; c][plain](two)");
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote is
    // added and the word is opened again.
    EXPECT_EQ(ShellQuoteWord("it's"), "'it'\\''s'");
}

TEST(TaskScripts, AFailingCompressionStopsTheScriptAndKeepsTheInputs) {
    TempFolder folder;
    const std::string input = folder.Write("input.txt", "data");
    // Packs the input and then deletes it, so the second command may run only if the first one
    // succeeded.
    const auto script = [&](const std::string& archive) {
        return "\"7zz\" a \"" + archive + "\" \"" + input + "\"\r\n\"rm\" \"" + input + "\"\r\n";
    };
    // An "archive" that is no archive: 7zz refuses to add to it.
    const std::string broken = folder.Write("broken.7z", "not an archive");
    ASSERT_TRUE(WriteShellScript(folder / "bad.sh", script(broken)));
    // 7zz exits with an error, and "set -e" ends the script before it reaches "rm", so the input
    // must still exist.
    EXPECT_NE(platform::RunAndCapture({"/bin/sh", folder / "bad.sh"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(input));

    ASSERT_TRUE(WriteShellScript(folder / "good.sh", script(folder / "out.7z")));
    EXPECT_EQ(platform::RunAndCapture({"/bin/sh", folder / "good.sh"}).exitCode, 0);
    EXPECT_FALSE(fs::exists(input));
    // The input is gone by now, so the archive that replaced it is tested for being readable.
    EXPECT_EQ(platform::RunAndCapture({"7zz", "t", folder / "out.7z"}).exitCode, 0);
}

TEST(TaskScripts, CheckLooksAtEveryLine) {
    std::vector<std::string> asked, warned;
    // A bare "abc" is refused although the hooks would agree, and the check for empty vectors
    // below shows that it happens without a question or a warning.
    EXPECT_EQ(CheckScriptText("abc", 0, Answering(true, &asked, &warned)), -1);
    // The hooks answer no here, so a result of 0 means that no question was needed.
    EXPECT_EQ(CheckScriptText("\"7zz\" a \"x.7z\"\r\n\"rm\" \"y\"\r\n", 0,
                              Answering(false, &asked, &warned)),
              0);
    EXPECT_TRUE(asked.empty() && warned.empty());
    // Each sample has one shell construct outside quotes: a pipe, a variable, backticks, a
    // semicolon and a redirection.
    for (const char* risky : {"\"tar\" \"c\" | \"7zz\" a -si", "\"echo\" $HOME", "\"echo\" `id`",
                              "\"echo\" a ; rm b", "\"a\" > b"}) {
        asked.clear();
        // The harmless line in front proves that the check goes past the first line, and the
        // recorded question must hold the risky line alone.
        EXPECT_EQ(CheckScriptText(std::string("\"ls\" x\n") + risky, 0, Answering(false, &asked)),
                  -1)
            << risky;
        EXPECT_EQ(asked, std::vector<std::string>{risky});
        // The same line passes once the user agrees, so these constructs lead to a question and
        // not to a flat refusal.
        EXPECT_EQ(CheckScriptText(risky, 0, Answering(true)), 0) << risky;
    }
    // A quoted word is data, written quoted into the script: the program's own path in a folder
    // named "$(touch x)", a name holding ";" or "`", are no question.
    asked.clear();
    EXPECT_EQ(CheckScriptText("\"/opt/$(touch x)/tessaro\" -add2convimm \"/d/a;b`c|d.zip\"", 0,
                              Answering(false, &asked)),
              0);
    EXPECT_TRUE(asked.empty());
    // A tab after the closing quote is enough for a refusal. Agreeing does not help, and only one
    // of the two lines brings a warning.
    EXPECT_EQ(CheckScriptText("\"ls\" \"ab\"\t\n\"ls\" x", 0, Answering(true, &asked, &warned)),
              -1);
    EXPECT_EQ(warned.size(), 1u);
    // A name holding a line break cuts its command in two lines: neither is a command.
    warned.clear();
    // The break leaves the first line with an unclosed quote. Checking ends there, so the second
    // half is not reported as well.
    EXPECT_EQ(CheckScriptText("\"ls\" \"a\nb\"", 0, Answering(true, &asked, &warned)), -1);
    EXPECT_EQ(warned, std::vector<std::string>{"\"ls\" \"a"});
    // Where it can, the refusal says so, and never calls the name a dangerous command.
    warned.clear();
    std::vector<std::string> split;
    ScriptCheckHooks hooks = Answering(true, &asked, &warned);
    // With this hook set, the cut line goes here and not to warn, which is why warned must stay
    // empty. The text is still refused with -1.
    hooks.splitName = [&split](const std::string& line) { split.push_back(line); };
    EXPECT_EQ(CheckScriptText("\"7zz\" a \"/d/new\nline/x.7z\" \"/d/f\"", 0, hooks), -1);
    EXPECT_EQ(split, std::vector<std::string>{"\"7zz\" a \"/d/new"});
    EXPECT_TRUE(warned.empty());
    EXPECT_NE(SplitNameMessage(split.front()).find("line break"), std::string::npos);
}

TEST(TaskScripts, ConversionLineStartsTheProgramByItsPath) {
    // The flag picks the switch: false gives -add2convimm, true gives -add2convert. Every path is
    // quoted and followed by a space, so the finished line ends in one.
    const std::string line =
        ConvertScriptLine("/opt/tessaro/tessaro", false, {"/d/a.zip", "/d/b.rar"});
    EXPECT_EQ(line, "\"/opt/tessaro/tessaro\" -add2convimm \"/d/a.zip\" \"/d/b.rar\" ");
    EXPECT_NE(ConvertScriptLine("/p/tessaro", true, {}).find(" -add2convert "), std::string::npos);
}

TEST(TaskSchedules, CronTimesOfEveryKind) {
    std::tm noon{};
    // tm_year counts from 1900 and tm_mon from 0, so this is noon on 14 December 2026. An tm_isdst
    // of -1 lets mktime work out daylight saving for the local zone.
    noon.tm_year = 126, noon.tm_mon = 11, noon.tm_mday = 14, noon.tm_hour = 12, noon.tm_isdst = -1;
    const std::time_t now = std::mktime(&noon);
    struct Case {
        ScheduleRequest request;
        std::string timing;
        ScheduleStatus status;
    };
    ScheduleRequest weekly;
    // The kind stays at its default, which is the weekly one. Indexes 0 and 5 go straight into
    // cron's weekday field as "0,5", so 7:05 on those days gives "5 7 * * 0,5".
    weekly.hour = 7, weekly.minute = 5, weekly.weekdays[0] = weekly.weekdays[5] = true;
    ScheduleRequest weekly2 = weekly;
    // A cron line has no way to say "every second week", so the request must be turned down with
    // an empty timing.
    weekly2.interval = 2;
    ScheduleRequest hourly;
    hourly.kind = 0, hourly.interval = 3, hourly.minute = 15;
    ScheduleRequest daily;
    daily.kind = 1, daily.interval = 2, daily.hour = 23;
    ScheduleRequest monthly;
    // Months and days are indexed from 0 here but from 1 in cron: months 0 and 11 become "1,12"
    // and day index 14 becomes 15.
    monthly.kind = 3, monthly.months[0] = monthly.months[11] = true, monthly.dayIndex = 14;
    ScheduleRequest last = monthly;
    // Index 31 means the last day of the month. Cron has no such day, so the timing covers 28-31
    // and CronLine adds a test that picks the right one.
    last.dayIndex = 31;
    ScheduleRequest noMonths;
    noMonths.kind = 3;
    ScheduleRequest onceLater;
    // At noon 13:00 is still ahead, so the task falls on the 14th; the 8:00 request below has
    // missed today and moves to the 15th.
    onceLater.kind = 4, onceLater.hour = 13;
    ScheduleRequest onceTomorrow;
    onceTomorrow.kind = 4, onceTomorrow.hour = 8;
    ScheduleRequest start;
    start.kind = 5;
    const Case cases[] = {
        {weekly, "5 7 * * 0,5", ScheduleStatus::Created},
        {weekly2, "", ScheduleStatus::IntervalNotPossible},
        {hourly, "15 */3 * * *", ScheduleStatus::Created},
        {daily, "0 23 */2 * *", ScheduleStatus::Created},
        {monthly, "0 12 15 1,12 *", ScheduleStatus::Created},
        {last, "0 12 28-31 1,12 *", ScheduleStatus::Created},
        {noMonths, "", ScheduleStatus::NothingTicked},
        {onceLater, "0 13 14 12 *", ScheduleStatus::Created},
        {onceTomorrow, "0 8 15 12 *", ScheduleStatus::Created},
        {start, "@reboot", ScheduleStatus::Created},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so a refusal left by the case before cannot decide this one.
        ScheduleStatus status = ScheduleStatus::Created;
        EXPECT_EQ(CronTiming(c.request, now, status), c.timing);
        EXPECT_EQ(status, c.status) << c.timing;
    }
    ScheduleStatus status = ScheduleStatus::Created;
    // The command runs only if tomorrow is the 1st: of 28 to 31 January just the 31st passes. Cron
    // turns a bare percent sign into a line break, so the date format has to be written with a
    // backslash.
    EXPECT_EQ(CronLine(last, "/c/s.sh", now, status),
              "0 12 28-31 1,12 * [ \"$(date -d tomorrow +\\%d)\" = 01 ] && '/c/s.sh'");

    // "Once" runs in its own year only; past the time on New Year's Eve that is the next year.
    EXPECT_EQ(CronLine(onceLater, "/c/s.sh", now, status),
              "0 13 14 12 * [ \"$(date +\\%Y)\" = 2026 ] && '/c/s.sh'");
    std::tm lastEvening = noon;
    // At 20:00 on 31 December the next 8:00 is on 1 January. The guard must therefore hold 2027,
    // the year of the run, and not the year of the request.
    lastEvening.tm_mday = 31, lastEvening.tm_hour = 20;
    EXPECT_EQ(CronLine(onceTomorrow, "/c/s.sh", std::mktime(&lastEvening), status),
              "0 8 1 1 * [ \"$(date +\\%Y)\" = 2027 ] && '/c/s.sh'");
}

TEST(TaskSchedules, CrontabEntriesAreAddedAndReplacedByName) {
    TempFolder folder;
    ScheduleEnvironment environment;
    environment.confFolder = folder / "conf/";
    environment.autostartFolder = folder / "autostart/";
    environment.crontabProgram = WriteFakeCrontab(folder);
    // These lines belong to someone else and must come through every later change untouched.
    folder.Write("bin/table", "MAILTO=me\n0 1 * * * '/other/job'\n");
    const std::string text = "\"7zz\" a \"/tmp/x.7z\" \"/tmp/in\"";

    ScheduleRequest request;
    request.taskName = "Archive_1";
    request.hour = 7, request.minute = 5, request.weekdays[0] = request.weekdays[5] = true;
    // The hooks answer no, so success also shows that this text raises no question.
    ScheduleResult result = AddSchedule(request, text, environment, Answering(false));
    ASSERT_EQ(result.status, ScheduleStatus::Created);
    const std::string script = folder / "conf/Scheduled scripts/Archive_1.sh";
    EXPECT_EQ(result.scriptPath, script);
    EXPECT_EQ(Slurp(script), ShellScriptFromText(text));
    // A task takes two lines: a marker comment with its name, then the cron line. The marker is
    // what ties the entry to the name when it is replaced later.
    EXPECT_EQ(Slurp(folder / "bin/table"), "MAILTO=me\n0 1 * * * '/other/job'\n"
                                           "# tessaro task: Archive_1\n5 7 * * 0,5 '" +
                                               script + "'\n");

    // The same name with another kind must replace both lines of the old entry, not add a second
    // pair.
    request.kind = int(ScheduleKind::OnStart);
    ASSERT_EQ(AddSchedule(request, text, environment, Answering(false)).status,
              ScheduleStatus::Created);
    EXPECT_EQ(Slurp(folder / "bin/table"), "MAILTO=me\n0 1 * * * '/other/job'\n"
                                           "# tessaro task: Archive_1\n@reboot '" +
                                               script + "'\n");

    // Refused before anything is written.
    const std::string before = Slurp(folder / "bin/table");
    ScheduleRequest refused = request;
    refused.taskName = "Refused";
    // The unquoted $HOME leads to a question, the hooks decline it, and the whole request is
    // refused.
    EXPECT_EQ(AddSchedule(refused, text + "\n\"rm\" $HOME", environment, Answering(false)).status,
              ScheduleStatus::ScriptRefused);
    // The text is harmless and the hooks agree, so only the request for another user can cause
    // this refusal.
    refused.otherUser = true;
    EXPECT_EQ(AddSchedule(refused, text, environment, Answering(true)).status,
              ScheduleStatus::OtherUserRefused);
    // The name becomes part of a file path and of a crontab line, so it may not be empty, hold a
    // slash, climb to the parent folder or hold a percent sign, which cron treats specially.
    for (const char* bad : {"", "a/b", "..", "50%"}) {
        refused = request;
        refused.taskName = bad;
        EXPECT_EQ(AddSchedule(refused, text, environment, Answering(true)).status,
                  ScheduleStatus::BadTaskName)
            << bad;
    }
    EXPECT_FALSE(fs::exists(folder / "conf/Scheduled scripts/Refused.sh"));
    EXPECT_EQ(Slurp(folder / "bin/table"), before);

    // The program's entries, read back from the table.
    EXPECT_EQ(ProgramCrontabEntries(ReadUserCrontab(environment.crontabProgram)),
              (std::vector<std::string>{"# tessaro task: Archive_1", "@reboot '" + script + "'"}));

    // No crontab on the system, or one that refuses the table: each failure says why.
    environment.crontabProgram = folder / "bin/no-crontab";
    ScheduleResult failed = AddSchedule(request, text, environment, Answering(true));
    EXPECT_EQ(failed.status, ScheduleStatus::CannotStartCrontab);
    EXPECT_NE(ScheduleFailureReason(failed).find("not installed"), std::string::npos);
    // Listing succeeds with an empty table, so the failure comes from writing. The text on stderr
    // must then turn up in the reason shown to the user.
    const std::string refusing =
        folder.Write("bin/refusing", "#!/bin/sh\n[ \"$1\" = -l ] && exit 0\n"
                                     "echo \"crontab: not allowed\" >&2\nexit 1\n");
    ::chmod(refusing.c_str(), 0755);
    environment.crontabProgram = refusing;
    failed = AddSchedule(request, text, environment, Answering(true));
    EXPECT_EQ(failed.status, ScheduleStatus::CrontabFailed);
    EXPECT_EQ(ScheduleFailureReason(failed), "crontab did not take the task: crontab: not allowed");
    for (const char* bad : {"", "a/b"}) {
        refused = request;
        refused.taskName = bad;
        EXPECT_NE(ScheduleFailureReason(AddSchedule(refused, text, environment, Answering(true))),
                  "")
            << bad;
    }
}

TEST(TaskSchedules, LoginStartsThroughAnAutostartEntry) {
    TempFolder folder;
    ScheduleEnvironment environment;
    environment.confFolder = folder / "conf/";
    environment.autostartFolder = folder / "autostart/";
    environment.crontabProgram = WriteFakeCrontab(folder);
    // Starts with a crontab entry of the same name, which the login schedule has to remove while
    // it keeps the foreign line.
    folder.Write("bin/table", "0 1 * * * '/other/job'\n# tessaro task: Extract_1\n@reboot 'x'\n");
    ScheduleRequest request;
    request.taskName = "Extract_1";
    request.kind = int(ScheduleKind::OnLogin);
    const std::string text = "\"7zz\" x \"/tmp/a.7z\"";
    const ScheduleResult result = AddSchedule(request, text, environment, Answering(false));
    ASSERT_EQ(result.status, ScheduleStatus::Created);
    EXPECT_EQ(result.entry, folder / "autostart/tessaro-Extract_1.desktop");
    // The path is quoted in the Exec line because the folder "Scheduled scripts" has a space in
    // its name.
    EXPECT_NE(Slurp(result.entry)
                  .find("Exec=\"" + folder.path() + "conf/Scheduled scripts/Extract_1.sh\"\n"),
              std::string::npos);
    // One schedule a name: the crontab entry of that name went, and a timed schedule of that
    // name takes the autostart entry away again.
    EXPECT_EQ(Slurp(folder / "bin/table"), "0 1 * * * '/other/job'\n");
    request.kind = int(ScheduleKind::OnStart);
    ASSERT_EQ(AddSchedule(request, text, environment, Answering(false)).status,
              ScheduleStatus::Created);
    EXPECT_FALSE(fs::exists(result.entry));

    // Without a crontab program "On login" still works.
    environment.crontabProgram = folder / "bin/no-crontab";
    request.kind = int(ScheduleKind::OnLogin);
    EXPECT_EQ(AddSchedule(request, text, environment, Answering(false)).status,
              ScheduleStatus::Created);
    // The timed schedule had removed this file, so finding it again proves that the last call
    // wrote it.
    EXPECT_TRUE(fs::exists(result.entry));
}

} // namespace task_scripts_tests
