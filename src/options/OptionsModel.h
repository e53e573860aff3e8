#pragma once

#include "config/Settings.h"
#include "i18n/LanguageTexts.h"
#include "options/OptionControls.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct JobListState;

// What a page snapshot keeps of one control.
struct SnapshotValue {
    int index = -1;
    bool checked = false;
    int64_t value = 0;
    std::string text;
};

// The archive page as it was shown: its option controls, the default output path and the level
// variables of the formats. In memory only.
struct ArchivePageSnapshot {
    std::unordered_map<std::string, SnapshotValue> controls;
    std::string defaultOutputPath;
    int32_t sevenZipLevel = 0, xzLevel = 0, bzip2Level = 0, gzLevel = 0, zipLevel = 0;
    int32_t brotliLevel = 0, rarLevel = 0, zstdLevel = 0;
    std::string sevenZipMethod, zipMethod;
};

// The extract page as it was shown.
struct ExtractPageSnapshot {
    std::unordered_map<std::string, SnapshotValue> controls;
    std::string defaultOutputPath;
};

// Every option control of both pages with its items and start value (no handlers yet).
OptionControls MakeOptionControls();

// The option controls of both pages and the option values that conf.txt does not keep.
struct OptionsState {
    OptionControls controls = MakeOptionControls();
    std::string FormatWord;         // lower-case word of the chosen format ("7z", "quad", ...)
    std::string SevenZipMethodWord; // the 7z-family method as ComboBox7zMethod shows it
    bool ArchivePageFromShell = false;
    bool StartupComplete = false;
    bool SevenZipOptionsFilling = false;    // the 7z lists are being refilled
    bool AdvancedFiltersDialogBusy = false; // the filter dialog is open or being applied
    // 1 when the next preset or settings file loaded serves a conversion of existing archives.
    uint8_t ConversionRequested = 0;

    // The format choice: what the last SetArchiveFormatUI set up.
    std::string FormatDescription;
    bool SelfExtractingFormat = false; // the builders leave the keyfile out of the password
    int32_t CurrentFormatIndex = -1;   // cbType item after the last run; -1 before the first
    std::string SevenZipLevelText;     // the 7z-family level name handed to the list fill
    std::string AddStatusHint;
    std::string TaskSummaryCaption; // the main window's caption as the summary last wrote it
    std::string SplitIcon;          // "", "floppy", "mail", "disc" or "disk"
    // The arguments of the last 7z-family list fill, and whether it restores the saved indexes.
    std::string LastFilledFormat, LastFilledMethod, LastFilledLevel;
    bool RestoreSavedSevenZipIndexes = true;
    // The codec names of the installed 7z, upper case; unknown until asked once.
    bool sevenZipCodecsAsked = false;
    bool sevenZipCodecsKnown = false;
    std::vector<std::string> sevenZipCodecs;

    bool archiveSnapshotTaken = false;
    ArchivePageSnapshot archiveSnapshot;
    bool extractSnapshotTaken = false;
    ExtractPageSnapshot extractSnapshot;
    // One copy for both pages: the lines of whichever page was shown last.
    std::array<std::string, 8> savedRecentCustomCommands;
};

// The work of other features that the option routines call. Every member does nothing by
// default, so the model runs on its own; the program supplies the real routines.
class OptionsServices {
public:
    virtual ~OptionsServices() = default;
    // Shows the format's panel and fills its lists (the format list's item text).
    virtual void SetArchiveFormatUI(const std::string& /*formatText*/) {}
    virtual void FillSevenZipOptions(const std::string& /*formatWord*/,
                                     const std::string& /*method*/, const std::string& /*level*/) {}
    virtual void FillLevels(const std::string& /*formatText*/) {}
    virtual void UpdateSplitIcon() {}
    virtual void SyncConvertOptions() {}
    // The file name part of the default archive name for the format text and the current input.
    virtual std::string DefaultArchiveFileName(const std::string& /*formatText*/) { return ""; }
    virtual std::string ComposeArchiveName(const std::string& name) { return name; }
    virtual void UpdateTaskSummaryCaption(const std::string& /*formatText*/) {}
    virtual void StoreLevelForFormat() {}
    virtual void RefreshOptionsControls() {}
    virtual void CheckBoxEnumdClick() {}
    virtual void cbAdvfAddClick() {}
    virtual void cbAdvfExtClick() {}
    virtual void cbRARClick() {}
    virtual void cbRAR5Click() {}
    // Looks for the RAR executable (the custom tool's RAR panel).
    virtual void DetectRar() {}
    // The working-directory choice and folder the archive page's status label names.
    virtual std::string WorkingDirectoryCaption() { return ""; }
    // The extract page's output folder field, which keeps its own hint.
    virtual void EnableExtractOutputField(bool /*enabled*/) {}
    virtual void ZpaqCheckBoxClick(const std::string& /*name*/) {}
    virtual void RecentCustomCommandsRestored() {}
    virtual void SetExtractMenuCaptions(bool /*newFolder*/) {}
    // Forgets the two flags and two paths of a pending two-step extraction.
    virtual void ClearPendingTwoStepExtraction() {}
    virtual void SetMainWindowCaption(const std::string& /*caption*/) {}

    // Services of the format choice.
    virtual void SetBackendKey(const std::string& /*key*/) {}
    virtual void SetTaskDetailsText(const std::string& /*text*/) {}
    virtual void UpdatePasswordIndicators() {}
    virtual void UpdateSeparateArchiveControls() {}
    virtual void ApplySameArchivePathOption() {}
    virtual void ShowSplitIcon(const std::string& /*icon*/) {}
    // Whether the password dialog holds a password, and a keyfile.
    virtual bool PasswordTyped() { return false; }
    virtual bool KeyfileGiven() { return false; }
    virtual bool ArchivePageShown() { return true; }
    virtual std::string BrowserAddress() { return ""; } // EditOpenIn
    // The caption of a status label of the archive page (LabelStatusAr, LabelStatusArDetails).
    virtual std::string StatusLabelText(const std::string& /*name*/) { return ""; }
    // The free-space text of the file system holding path.
    virtual std::string FreeSpaceText(const std::string& /*path*/) { return ""; }
};

// Everything the option routines work on.
struct OptionsContext {
    OptionsContext(Settings& settings_, OptionsState& options_, OptionsServices& services_,
                   const LanguageState& language_)
        : settings(settings_), options(options_), services(services_), language(language_) {}

    Settings& settings;
    OptionsState& options;
    OptionsServices& services;
    const LanguageState& language;
    bool interactiveRun = true;
    bool updatingOpenArchive = false;
    std::string backendKey;
    bool rarAvailable = false;
    JobListState* jobLists = nullptr; // the archive page's input list; none in plain model use

    OptionControls& controls() { return options.controls; }
    // The language text, or its English default before any language was loaded.
    std::string Text(int number) const;
};

// Stores a list index into an 8-bit option only when it fits 0..255; otherwise the option keeps
// its value. Returns whether it was stored.
bool StoreIndex8(uint8_t& option, int64_t index);
