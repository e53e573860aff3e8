#include "create/TarPrepass.h"

#include "create/CreateCommon.h"
#include "create/CreateDispatch.h"
#include "create/SevenZipCreate.h"
#include "extract/ExtractCommon.h"
#include "util/ListFile.h"
#include "util/PathTextHelpers.h"
#include "util/ToolErrorLines.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace create {

namespace {

constexpr int kTextOriginalsKept = 328;
constexpr int kTextTarStageFailed = 1276;
// The end of the tool's output that the message shows: where 7-Zip says what went wrong.
constexpr size_t kReportLines = 20;

bool OldSyntax(const Settings& s) {
    return s.SevenZipSyntaxLevel >= 2 && s.SevenZipSyntaxLevel <= 4;
}

// What a failed TAR stage means: it failed with its exit code, the tool's report follows, and the
// inputs are kept only where their deletion was asked.
std::string TarStageFailureText(const CreateInputs& in, int exitCode, const std::string& report,
                                bool deleteInputs) {
    std::string text = "[TAR] " +
                       InputText(in, kTextTarStageFailed,
                                 "The TAR stage failed, nothing was compressed. Exit code:") +
                       " " + std::to_string(exitCode);
    const std::string shown = ToolReportTail(report, kReportLines);
    if (!shown.empty()) text += "\r\n\r\n" + shown;
    if (deleteInputs)
        text += "\r\n\r\n" + InputText(in, kTextOriginalsKept,
                                       "Error(s) detected, original files will not be deleted");
    return text;
}

} // namespace

std::string TarPrepassPlannedName(const CreateInputs& in) {
    CreateInputs running = in;
    running.tarPrepassRunning = true;
    std::string name = GetArchiveBaseName(running) + ".tar";
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    return name;
}

int BuildTarPrepassCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const OptionControls& c = in.controls;
    const Settings& s = in.settings;
    out.BackendKey = "7Z";
    out.OperationWord = "archive";
    out.ToolLabel = "7z";
    if (in.addList.Empty()) return -1;

    std::string name = TarPrepassPlannedName(in);
    MakeUniqueName(name);

    std::string switches = "-ttar";
    if (!OldSyntax(s)) {
        const bool pax = c.ItemText("ComboBoxTAR") == "pax";
        if (pax) {
            static const char* kPax[] = {"-mm=pax -mtp=0", "-mm=pax -mtp=1", "-mm=pax -mtp=3"};
            const int precision = c.Index("ComboBoxTARTS");
            if (precision >= 0 && precision < 3) switches += std::string(" ") + kPax[precision];
        }
        if (c.Checked("CheckBox7zOF")) switches += " -ssw";
        if (c.Checked("CheckBoxsnoi")) switches += " -snoi";
        if (c.Checked("CheckBoxsnon")) switches += " -snon";
        if (c.Checked("CheckBoxsnh")) switches += " -snh";
        if (c.Checked("CheckBoxsnl")) switches += " -snl";
        if (pax && c.Checked("cbtimecreated")) switches += " -mtc=on -mta=on";
        if (s.SevenZipKeepAccessTime == 1) switches += " -ssp";
        const int paths = c.Index("ComboBox7zPaths");
        if (paths == 1) switches += " -spf2";
        if (paths == 2) switches += " -spf";
        if (!s.SevenZipOtherOptions.empty()) switches += " " + s.SevenZipOtherOptions;
    }
    if (s.SevenZipExcludeEmptyFolders == 1 && s.SevenZipSyntaxLevel < 3) switches += " -xtd";

    SevenZipItems items;
    if (CollectSevenZipItems(in, ItemsOfScope(in, scope), c.Index("ComboBox7zPaths"), items) != 0)
        return -1;

    const ResolvedTool tool = ResolveSevenZip(in.tools);
    BeginCommand(out, tool);
    AddSwitches(out, "a " + switches);
    const WorkDirSwitch work = GetWorkDirSwitch(s.WorkingDirectoryMode, name, s.CustomWorkFolder);
    if (!work.text.empty()) {
        out.Cmd += " " + work.text;
        out.AddWord(work.word, true);
    }
    const bool scriptPipe = s.TarPipe == 1 && in.tarPipeOffered &&
                            FindCreateBuilder(in, c.ItemText("cbType")).backendKey == "7Z";
    if (in.streamTar)
        // Standard output carries the TAR: errors only, on the error stream.
        AddSwitches(out, "-bb0 -bse2 -bsp0");
    else if (scriptPipe || s.SevenZipQuietLog != 1)
        AddSwitches(out, s.SevenZipQuietLog == 1 ? "-bb0 -bse0 -bsp2" : "-bb1 -bse1 -bsp2");
    else
        // Quiet, 7-Zip's errors still reach the report of a failed stage (never into a TAR
        // that a script's pipe carries on standard output).
        AddSwitches(out, "-bb0 -bse1 -bsp2");
    if (items.wildcard) AddSwitches(out, "-spd");
    const bool pipe = in.streamTar || scriptPipe;
    if (pipe) {
        // 7z writes the TAR stream to standard output, for the tool that reads it.
        AddSwitches(out, "dummy -so");
    } else {
        AddPath(out, name);
    }
    if (AppendSevenZipItems(in, items, false, "", out) != 0) return -1;
    out.OutPath = name;
    out.JobId = extract::MakeJobId("7Z");
    return 0;
}

TarPrepassResult RunTarBeforeCompression(const CreateInputs& in, const std::string& scope,
                                         bool deleteInputs, const TarPrepassHooks& hooks) {
    TarPrepassResult result;
    CreateCommand command;
    if (BuildTarPrepassCommand(in, scope, command) != 0) {
        result.exitCode = -1;
        return result;
    }
    result.plannedName = TarPrepassPlannedName(in);
    // The TAR is named as the archive that compresses it stores it: the planned name, never one
    // made free beside the user's own files.
    std::string why = platform::WhyNoFolderBeside(result.plannedName);
    if (why.empty()) {
        result.tarFolder = platform::TemporaryFolderBeside(result.plannedName);
        if (!result.tarFolder.Active()) why = std::strerror(errno);
    }
    if (!why.empty()) {
        if (hooks.showError) hooks.showError(result.plannedName + " cannot be made: " + why);
        result.exitCode = -1;
        return result;
    }
    result.tarPath = result.tarFolder.PathOf(NameAfterDelimiter(result.plannedName));
    // 7-Zip writes the TAR through "<name>.tmp" in its working folder: the run's own folder
    // serves, so what a kill leaves goes with it, never among the user's files (the system's
    // temporary folder, where asked for, stays).
    const std::string workWord = GetWorkDirSwitch(in.settings.WorkingDirectoryMode, command.OutPath,
                                                  in.settings.CustomWorkFolder)
                                     .word;
    for (std::string& word : command.Words)
        if (word == command.OutPath)
            word = result.tarPath;
        else if (workWord.size() > 2 && word == workWord)
            word = "-w" + result.tarFolder.Path();
    std::string report;
    result.exitCode = hooks.run ? hooks.run(command, report) : -1;
    RemoveListFile(command.ListFile);
    if (result.exitCode != 0) {
        // Nothing of a failed TAR is used: the inputs stay and a partial TAR goes.
        result.tarFolder.Remove();
        // A refused command was already explained.
        if (result.exitCode > 0 && hooks.showError)
            hooks.showError(TarStageFailureText(in, result.exitCode, report, deleteInputs));
        return result;
    }
    if (hooks.replaceInputs) hooks.replaceInputs(result.tarPath);
    return result;
}

} // namespace create
