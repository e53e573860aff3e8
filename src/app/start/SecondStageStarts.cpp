/*
 * Carries out a second-stage switch from the command line. RunSecondStageSwitch looks the word up
 * in a table, which tells the stage and where the folder argument stands, then takes the archive
 * or the extract way. Both set the page up and start collecting through a timer object kept as a
 * named child of the main window; that object holds the state shared by the passes, the cancelling
 * and the restoring of preset defaults. Stages that run a job then hide the window, wait for the
 * other instances, collect once more and start the task, in that order.
 */
#include "app/start/SecondStageStarts.h"

#include "app/archive/ArchiveJobRun.h"
#include "app/extract/ExtractEntryPoints.h"
#include "app/extract/ExtractStartOptions.h"
#include "app/filetools/DeletionCommands.h"
#include "app/frame/ArchivePage.h"
#include "app/frame/ExtractPage.h"
#include "app/frame/MainMenu.h"
#include "app/frame/MainWindow.h"
#include "app/frame/MainWindowAccess.h"
#include "app/frame/WindowVerbs.h"
#include "app/jobpages/ArchivePasswords.h"
#include "app/jobpages/JobListPages.h"
#include "app/jobpages/TaskOptions.h"
#include "app/start/MultiSelection.h"
#include "options/UnitPW.h"
#include "tools/Deletion.h"
#include "util/ArchiveTypes.h"
#include "util/ByteTexts.h"
#include "util/FileNameRules.h"
#include "util/MenuCaptions.h"
#include "util/PathTextHelpers.h"
#include "util/UnitDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace {

// ArchivePage and ExtractPage return with the page set up and the timer running; the other three
// go on to start the job within the same call.
enum class Stage {
    ArchivePage,
    ArchiveNow,
    ExtractPage,
    ExtractTest,
    ExtractTo
};

// One row of the switch table. The word is compared whole, so "-ext2archivemulti" does not also
// catch its longer forms such as "-ext2archivemultihere".
struct SecondStageSwitch {
    std::string word;
    Stage stage;
    bool carriesWord; // argument 2 is a preset or a format; the folder is argument 3
};

// Ten fixed rows, seven destination words and eight bookmarks: 25 rows, built anew on each call.
std::vector<SecondStageSwitch> SecondStageSwitches() {
    std::vector<SecondStageSwitch> all = {
        {"-add2archivemulti", Stage::ArchivePage, false},
        {"-add2archivemulticonvert", Stage::ArchivePage, false},
        {"-add2archivemultiseparate", Stage::ArchivePage, false},
        {"-add2archivemultisplit", Stage::ArchivePage, false},
        {"-add2archivemulti7z", Stage::ArchiveNow, true},
        {"-add2archivemultigeneric", Stage::ArchiveNow, true},
        {"-add2archivemultizip", Stage::ArchiveNow, true},
        {"-add2archivemultisfx", Stage::ArchiveNow, false},
        {"-ext2archivemultitest", Stage::ExtractTest, false},
        {"-ext2archivemulti", Stage::ExtractPage, false},
    };
    // SetUpExtractPage gets the destination word back by cutting off this same prefix, so the two
    // must stay equal: "-ext2archivemultismart" gives "smart".
    for (const char* destination :
         {"here", "smart", "folder", "neutral", "downloads", "documents", "desktop"})
        all.push_back({std::string("-ext2archivemulti") + destination, Stage::ExtractTo, false});
    // The number ends up in the name of a menu item: "bookmark3" makes ApplyExtractDestination
    // read "mexttob3".
    for (int n = 1; n <= 8; ++n)
        all.push_back({"-ext2archivemultibookmark" + std::to_string(n), Stage::ExtractTo, false});
    return all;
}

// The main window's timer of the collection passes, with the collection it serves.
class CollectionTimer : public QTimer {
public:
    using QTimer::QTimer;
    std::string PendingListFolder; // empty: nothing pending
    // Keeps passes from nesting: a timeout that arrives while a pass is still open finds it true
    // and returns.
    bool CollectBusy = false;      // a pass runs, or the collection was stopped by a bad name
    // A preset sets the level of its job only: conf.txt keeps the configured defaults.
    bool Keep7zDefaultsInConf = false;
    // The saved level and method mean something only while the Keep flag of their format is true.
    uint8_t Saved7zLevel = 0;
    std::string Saved7zMethod;
    bool KeepZipDefaultsInConf = false;
    uint8_t SavedZipLevel = 0;
    std::string SavedZipMethod;
};

// Null when no collection was ever started; it creates none, so cancelling and restoring can ask
// freely. The class has no Q_OBJECT macro, so Qt's own casts cannot tell it from a plain QTimer,
// and the C++ cast does that.
CollectionTimer* FindCollection(TFormKivch& form) {
    return dynamic_cast<CollectionTimer*>(form.findChild<QTimer*>("TimerWinContext"));
}

// Made on first use as a child of the form, so it is destroyed with the window and FindCollection
// finds it by its name. It is not started here; StartCollecting does that.
CollectionTimer& Collection(TFormKivch& form) {
    if (CollectionTimer* timer = FindCollection(form)) return *timer;
    auto* timer = new CollectionTimer(&form);
    timer->setObjectName("TimerWinContext");
    timer->setInterval(250);
    // The form is also the context object, so the connection ends when it is destroyed and the
    // captured reference is not used after that.
    QObject::connect(timer, &QTimer::timeout, &form, [&form] { CollectMultiInstanceItems(form); });
    return *timer;
}

// The main window whose state this is.
TFormKivch* FormOf(AppState& state) {
    // Matched by address, so a copy of the state finds no form. The result is null when no
    // top-level window owns this state.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TFormKivch*>(window); form && &form->state == &state)
            return form;
    return nullptr;
}

OptionControls& Controls(TFormKivch& form) {
    return form.state.options.controls;
}

// A name without a check box is passed over silently, and DesignedCheck reads such a name as
// unticked.
void SetDesignedCheck(TFormKivch& form, const char* name, bool on) {
    if (auto* box = form.findChild<QCheckBox*>(name)) box->setChecked(on);
}

bool DesignedCheck(TFormKivch& form, const char* name) {
    auto* box = form.findChild<QCheckBox*>(name);
    return box && box->isChecked();
}

void SetOutputFolder(TFormKivch& form, const std::string& folder) {
    SetTextKeepingBytes(form.extract->EditOutExtract, folder);
}

// The index and the text must name the same format, as 0 with "7Z" or 15 with "ZIP": one moves the
// combo box, the other goes to SetArchiveFormatUI.
void SetFormat(TFormKivch& form, int index, const std::string& text) {
    Controls(form).SetIndex("cbType", index);
    SetArchiveFormatUI(form.state, text);
}

void SingleVolume(TFormKivch& form) {
    // The index is set before the handler runs, so that the handler works from the new selection.
    Controls(form).SetIndex("cbSplit", 0);
    Controls(form).RunHandler("cbSplit");
}

// The 7z and ZIP presets of a selection. The configured default level and method of the format
// stay what conf.txt keeps; the job alone gets the preset's.
void ApplyPreset(TFormKivch& form, const std::string& preset, bool sevenZip) {
    AppState& state = form.state;
    CollectionTimer& saved = Collection(form);
    // Noted before the preset touches any control, and for every preset word, so that
    // RestoreCollectedPresetDefaults has the configured values to put back. Noted later, they
    // could already be the job's.
    if (sevenZip) {
        saved.Keep7zDefaultsInConf = true;
        saved.Saved7zLevel = state.settings.SevenZipLevel;
        saved.Saved7zMethod = state.settings.SevenZipMethod;
    } else {
        saved.KeepZipDefaultsInConf = true;
        saved.SavedZipLevel = state.settings.ZipLevel;
        saved.SavedZipMethod = state.settings.ZipMethod;
    }
    // "fastest" selects index 1 and "ultra" index 5, then the level is stored for the format,
    // which the caller has set by now. "mail" only ticks its box; other words, "7zencrypt" among
    // them, change nothing here.
    if (preset == "fastest" || preset == "ultra") {
        Controls(form).SetIndex("ComboBox7zLevel", preset == "fastest" ? 1 : 5);
        StoreLevelForFormat(state);
    } else if (preset == "mail") {
        Controls(form).SetChecked("CheckBoxMailAdd", true);
    }
}

// The output of a collected extraction: the default extraction folder when "Default extract"
// is ticked, else the desktop path.
void ChooseCollectedOutput(TFormKivch& form) {
    // A menu without this action counts as unticked, so the desktop path is taken.
    const auto* useDefault = form.designed.Get<QAction>("mdefaultextract");
    const Settings& settings = form.state.settings;
    SetOutputFolder(form, useDefault && useDefault->isChecked() ? settings.DefaultExtractOutput
                                                                : settings.DesktopPath);
}

// Starts the timer of the collection passes: one pass at once, then one every 250 ms while the
// page waits for the user.
void StartCollecting(TFormKivch& form, const std::string& listFolder) {
    // The flag is cleared first, or the direct pass would return at once if an earlier one had
    // left it set. That pass runs before this function returns, so the items listed so far are
    // already in the page when the caller goes on.
    CollectionTimer& timer = Collection(form);
    timer.CollectBusy = false;
    timer.PendingListFolder = listFolder;
    CollectMultiInstanceItems(form);
    timer.start();
}

void HideAndWaitForOthers(TFormKivch& form) {
    form.setVisible(false);
    WaitForOtherInstances(form.state.folders);
}

// A second stage that ends without a job leaves no list folder behind.
void EndWithoutJob(TFormKivch& form) {
    // Cancelled before the window closes, because CancelPendingWorkFolder has to find the form
    // among the top-level windows.
    CancelPendingWorkFolder(form.state);
    Verbs(form).CloseMainForm();
    form.state.flags.MainWindowActive = false;
}

// Sets the format before the collection starts and the remaining options after its first pass.
// False means the run has already ended without a job, for a refused format or a missing password,
// and the caller must start nothing.
bool SetUpArchivePage(TFormKivch& form, const std::string& word, const std::string& argument,
                      const std::string& folder) {
    AppState& state = form.state;
    OptionControls& c = Controls(form);
    // A pass adds items only to a panel that is not hidden, so the page has to be chosen before
    // collecting starts.
    Verbs(form).SetMainPage("archive");
    bool refused = false; // a format this system cannot make: nothing is collected for it
    if (word == "-add2archivemulticonvert") {
        c.SetChecked("CheckBoxConvert", true);
        c.RunHandler("CheckBoxConvert");
        // Ticked after the handler of the convert box, so the tick stands whatever that handler
        // does.
        c.SetChecked("CheckBoxSeparate", true);
    } else if (word == "-add2archivemultisplit") {
        SetFormat(form, 10, Text(form, 1206));
    } else if (word == "-add2archivemultisfx") {
        SetFormat(form, 8, Text(form, 1184) + " 7Z");
    } else if (word == "-add2archivemulti7z" || word == "-add2archivemultizip") {
        const bool sevenZip = word == "-add2archivemulti7z";
        SetFormat(form, sevenZip ? 0 : 15, sevenZip ? "7Z" : "ZIP");
        SingleVolume(form);
    } else if (word == "-add2archivemultigeneric") {
        SingleVolume(form);
        // The argument is a format text. "/RAR" gets text 883 put in front and "sfxARC" becomes
        // text 1184 followed by " ARC"; other values go on unchanged.
        std::string format = argument;
        if (format == "/RAR") {
            format = Text(form, 883) + "/RAR";
            refused = !RarFormatOffered(form, format);
        }
        if (format == "sfxARC") format = Text(form, 1184) + " ARC";
        if (!refused) SetArchiveFormatUI(state, format);
    }
    // Also called for a refused format: this is what notes the list folder, and without it
    // EndWithoutJob would have nothing to delete.
    StartCollecting(form, folder);
    if (refused) {
        EndWithoutJob(form);
        return false;
    }
    if (word == "-add2archivemultiseparate") {
        c.SetChecked("CheckBoxSeparate", true);
        state.optionServices->UpdateSeparateArchiveControls();
    } else if (word == "-add2archivemultisplit") {
        UpdateTaskSummaryCaption(state, Text(form, 1206));
    } else if (word == "-add2archivemulti7z" || word == "-add2archivemultizip") {
        const bool sevenZip = word == "-add2archivemulti7z";
        ApplyPreset(form, argument, sevenZip);
        if (sevenZip && argument == "7zencrypt") {
            // The dialog comes back for as long as it returns a negative number. After any other
            // result, a run without a password ends here instead of making an archive without one.
            while (ShowPasswordDialog(form) < 0) {
            }
            if (!PasswordGiven(form)) {
                EndWithoutJob(form);
                return false;
            }
        }
        UpdateTaskSummaryCaption(state, sevenZip ? "7Z" : "ZIP");
    } else if (word == "-add2archivemultigeneric") {
        UpdateTaskSummaryCaption(state, c.ItemText("cbType"));
    }
    return true;
}

// savedNotArchives hands the user's own tick back to the caller, which restores it after the last
// pass.
void SetUpExtractPage(TFormKivch& form, Stage stage, const std::string& word,
                      const std::string& folder, bool& savedNotArchives) {
    AppState& state = form.state;
    savedNotArchives = DesignedCheck(form, "CheckBoxExtNotArchives");
    // Ticked before the first pass, for the stages that run their job at once.
    if (stage != Stage::ExtractPage) SetDesignedCheck(form, "CheckBoxExtNotArchives", true);
    // Set before collecting, because a pass compares this text with the default folder to decide
    // whether the gathered folder may replace it.
    ChooseCollectedOutput(form);
    PrepareExtraction(form, "none", "full");
    StartCollecting(form, folder);
    state.flags.InteractiveSession = false;
    if (stage != Stage::ExtractTo) return;
    // The settings are noted before the destination changes them. The destination follows the
    // first pass, so its folder replaces the gathered one: "-ext2archivemultidownloads" leaves
    // "downloads" to be applied.
    KeepExtractFolderOptionsOutOfConf(state);
    ApplyExtractDestination(form, word.substr(std::string("-ext2archivemulti").size()));
}

// Drops the archives whose format cannot be tested, each with its warning.
void RemoveUntestableArchives(TFormKivch& form) {
    JobList& list = form.state.jobLists.extract;
    // An empty list, or a first row without a path, holds nothing to check.
    if (list.Empty() || list.Row(0).path.empty()) return;
    // Rows are only marked here and removed together afterwards, so the indices stay valid during
    // the loop.
    for (size_t i = 0; i < list.DataRowCount(); ++i) {
        const std::string path = list.Row(i).path;
        const uint16_t kind = GetArchiveClass(path, true);
        const bool untestable = kind == 0 || kind == 1 || kind == 5 || kind == 6 || kind == 8;
        if (untestable) {
            const size_t dot = path.rfind('.');
            std::string extension = dot == std::string::npos ? "" : path.substr(dot);
            // Upper case for the message, ".iso" becoming ".ISO". The cast to unsigned char is
            // needed because toupper is undefined for negative values other than EOF.
            for (char& ch : extension)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            form.windows.FormDlg->ShowWarningMessage(extension + " " + Text(form, 1202));
        }
        // Set for testable rows too, which clears an older mark that would otherwise remove them
        // as well.
        list.SetMark(i, untestable);
    }
    RemoveMarkedExtractItems(form);
}

} // namespace

// Call it before the options change and not again afterwards, since a second call would note the
// job's values. Only an ExtractToNewFolder of exactly 1 is kept as true.
void KeepExtractFolderOptionsOutOfConf(AppState& state) {
    CommandLineExtractOptions& saved = state.commandLineExtract;
    saved.CommandLineExtractOverride = true;
    saved.SavedExtractToNewFolder = state.settings.ExtractToNewFolder == 1;
    saved.SavedRemoveLoneTopFolder = state.settings.RemoveLoneTopFolder;
}

void ApplyExtractDestination(TFormKivch& form, const std::string& destination) {
    const KnownPlaces& places = form.state.places;
    if (destination == "here") {
        SetNewFolderOption(form, false);
    } else if (destination == "smart" || destination == "folder" || destination == "newfolder") {
        SetNewFolderOption(form, true);
        // "smart" and "folder" do the same; "newfolder" differs in turning the smart option off.
        SetSmartOption(form, destination != "newfolder");
    } else if (destination == "downloads") {
        SetOutputFolder(form, places.DownloadsFolder);
    } else if (destination == "documents") {
        SetOutputFolder(form, places.DocumentsFolder);
    } else if (destination == "desktop") {
        SetOutputFolder(form, places.DesktopFolder);
    } else if (destination.rfind("bookmark", 0) == 0) {
        // Cutting the 8 letters of "bookmark" leaves the number, so "bookmark3" reads "mexttob3".
        // Without such an action the output folder stays as it is.
        const std::string item = "mexttob" + destination.substr(8);
        if (const auto* bookmark = form.designed.Get<QAction>(item.c_str()))
            SetOutputFolder(form, CaptionPath(bookmark));
    }
}

namespace {

// One collection pass; keepOutput leaves the extraction's output folder as it is (a destination
// chosen for the job).
void CollectionPass(TFormKivch& form, bool keepOutput) {
    AppState& state = form.state;
    CollectionTimer& collection = Collection(form);
    // StartCollecting clears this flag, as does the end of a full pass.
    if (collection.CollectBusy) return;
    collection.CollectBusy = true;
    if (collection.PendingListFolder.empty()) return;
    const std::vector<std::string> items =
        TakeListedItems(state.folders, collection.PendingListFolder);
    // isHidden looks at the panel's own state and not at its window's, so this still holds for the
    // late pass, which runs after the main window was hidden. isVisible would be false there.
    if (!form.archive->PanelArchive->isHidden() && !items.empty()) {
        std::vector<std::string> paths;
        for (const std::string& item : items) {
            struct stat info {};
            // lstat judges a link itself, so a link to a folder gets no slash and a dangling link
            // is kept. An empty item fails here too and does not reach item.back() below.
            if (::lstat(item.c_str(), &info) != 0) continue; // gone since it was selected
            // The slash marks a folder: "/home/docs" goes in as "/home/docs/".
            paths.push_back(S_ISDIR(info.st_mode) && item.back() != '/' ? item + "/" : item);
        }
        AddPathsToAddList(form, paths);
    }
    if (!form.extract->PanelExtract->isHidden() && !items.empty()) {
        const ExtractGathering gathered = GatherExtractionItems(form, items);
        if (gathered.stopped) return; // the rest of this run collects nothing
        // A text equal to the default extraction folder stays; any other, such as the desktop
        // path, gives way to the gathered folder.
        if (!keepOutput &&
            TextBytes(form.extract->EditOutExtract) != state.settings.DefaultExtractOutput)
            SetOutputFolder(form, gathered.output);
        RefreshExtractPanel(form);
    }
    collection.CollectBusy = false;
}

// Items registered while the job was being prepared (the start handshake, a password) would be
// deleted with the list folder at the job's start, never archived: they join the job instead.
void CollectLateItems(TFormKivch& form) {
    CollectionPass(form, true);
}

} // namespace

void CollectMultiInstanceItems(TFormKivch& form) {
    CollectionPass(form, false);
}

void CancelPendingWorkFolder(AppState& state) {
    TFormKivch* form = FormOf(state);
    CollectionTimer* collection = form ? FindCollection(*form) : nullptr;
    if (!collection) return;
    // Stopped first, so that no further timeout reads the folder while it is being deleted.
    collection->stop();
    std::string& folder = collection->PendingListFolder;
    // Only a folder the collector made is ever removed.
    if (!folder.empty() && IsMultiListFolder(state.folders, folder)) {
        DeletionContext context = MakeDeletionContext(*form);
        DeleteWorkFolder(context, folder, true, false);
    }
    // Forgotten even when it was not deleted, so a second call has nothing left to do.
    folder.clear();
}

// The flags stay set, so it can run before each writing of the settings with the same result.
void RestoreCollectedPresetDefaults(TFormKivch& form) {
    const CollectionTimer* saved = FindCollection(form);
    if (!saved) return;
    Settings& settings = form.state.settings;
    if (saved->Keep7zDefaultsInConf) {
        settings.SevenZipLevel = saved->Saved7zLevel;
        settings.SevenZipMethod = saved->Saved7zMethod;
    }
    if (saved->KeepZipDefaultsInConf) {
        settings.ZipLevel = saved->SavedZipLevel;
        settings.ZipMethod = saved->SavedZipMethod;
    }
}

bool RunSecondStageSwitch(TFormKivch& form) {
    AppState& state = form.state;
    const std::string word = state.Argument(1);
    const std::vector<SecondStageSwitch> all = SecondStageSwitches();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const SecondStageSwitch& row) { return row.word == word; });
    // False lets the caller go on with other kinds of start.
    if (found == all.end()) return false;
    const std::string argument = found->carriesWord ? state.Argument(2) : "";
    // "-add2archivemultizip ultra <folder>" has its folder in argument 3, "-ext2archivemultihere
    // <folder>" in argument 2.
    const std::string folder = state.Argument(found->carriesWord ? 3 : 2);

    if (found->stage == Stage::ArchivePage || found->stage == Stage::ArchiveNow) {
        // True although no job runs: the switch was handled, and the run has already been ended.
        if (!SetUpArchivePage(form, word, argument, folder)) return true;
        state.flags.InteractiveSession = false;
        if (word == "-add2archivemulti" || word == "-add2archivemulticonvert" ||
            word == "-add2archivemultiseparate")
            state.flags.RememberFormatChoice = true;
        if (state.flags.MainWindowActive && state.settings.EnumerateInputFolders == 1) {
            if (found->stage == Stage::ArchivePage) form.setVisible(true);
            RefreshTaskList(form, "");
        }
        if (found->stage == Stage::ArchiveNow) {
            HideAndWaitForOthers(form);
            // After the wait, so that what the other instances listed meanwhile still joins the
            // job.
            CollectLateItems(form);
            StartArchiveTask(form);
        }
        return true;
    }

    bool savedNotArchives = false;
    SetUpExtractPage(form, found->stage, word, folder, savedNotArchives);
    if (found->stage == Stage::ExtractPage) return true;
    HideAndWaitForOthers(form);
    CollectLateItems(form);
    // After the last pass, so that late archives are checked as well.
    if (found->stage == Stage::ExtractTest) RemoveUntestableArchives(form);
    // The tick served the gathering only, which is over now.
    SetDesignedCheck(form, "CheckBoxExtNotArchives", savedNotArchives);
    if (found->stage == Stage::ExtractTest) {
        // Through its reader, as a choice on the page: the job runs what the setting holds.
        Controls(form).SetIndex("ComboBoxActionExtract", 4);
        Controls(form).RunHandler("ComboBoxActionExtract");
    }
    StartExtractTask(form);
    return true;
}
