#pragma once

#include "config/ConfHooks.h"
#include "config/Settings.h"
#include "util/ProcessLaunch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct OptionsState;

// The general options of the settings pages: one reader per control, which stores the control
// into its setting and applies the setting's effect, and the snapshot that lets Cancel undo what
// the user touched.

enum class GeneralControlKind {
    List,
    Check
};

struct GeneralReader {
    const char* control;
    GeneralControlKind kind;
    std::function<int64_t(const Settings&)> get;
    std::function<void(Settings&, int64_t)> set;
};

// The settings pages' controls with a one-control reader, in the order Cancel restores them.
const std::vector<GeneralReader>& GeneralReaders();
const GeneralReader* FindGeneralReader(const std::string& control);

// The text controls the snapshot keeps, with their settings.
struct GeneralText {
    const char* control;
    std::string Settings::*setting;
    size_t maxLength = 0; // the longest text a load keeps; 0: no limit of its own
};
const std::vector<GeneralText>& GeneralTexts();

// Values other features read that the readers set.
struct GeneralRuntime {
    size_t ArchiveTreeRowLimit = 2048; // rows above which the archive and address trees stay
    std::vector<std::string> ExtractAllExtensions;
    std::vector<std::string> RunConfirmExtensions;
};

// The settings pages as they were shown: control name -> item index or check state, and texts.
struct GeneralOptionsSnapshot {
    std::unordered_map<std::string, int64_t> numbers;
    std::unordered_map<std::string, std::string> texts;
};

struct GeneralOptionsState {
    GeneralRuntime runtime;
    bool snapshotTaken = false;
    GeneralOptionsSnapshot snapshot;
};

// What the readers change on the windows. Every member does nothing by default.
class GeneralControlHooks {
public:
    virtual ~GeneralControlHooks() = default;
    virtual void SetEnabled(const std::string& /*name*/, bool /*enabled*/) {}
    virtual void SetVisible(const std::string& /*name*/, bool /*visible*/) {}
    virtual void SetChecked(const std::string& /*name*/, bool /*checked*/) {}
    virtual void SetText(const std::string& /*name*/, const std::string& /*text*/) {}
    virtual void SetIndex(const std::string& /*name*/, int /*index*/) {}
    // Asks for a folder; false when cancelled.
    virtual bool ChooseFolder(std::string& /*folder*/) { return false; }
    virtual void SetChecksumAlgorithm(int /*algorithm*/) {}
};

struct GeneralContext {
    Settings& settings;
    ProcessOptions& processOptions;
    GeneralOptionsState& general;
    OptionsState* options; // the archive page's format choice; none in plain use
    ConfHooks& conf;       // effects shared with the configuration reader
    GeneralControlHooks& controls;
};

// The reader of one control: number is the item index or 1/0. Unknown names do nothing.
void ReadGeneralControl(GeneralContext& context, const std::string& control, int64_t number);

// The row limit of the archive and address-folder trees for a browser speed level; any other
// level leaves current.
size_t BrowserLevelRowLimit(int64_t level, size_t current);

// The caption of item 0 of the virtual-list choice: "Default (> 8 K items)" in the language.
std::string VirtualModeDefaultCaption(const std::string& defaultText, const std::string& itemsText);

// The snapshot of the settings: the reader table's values and the texts.
GeneralOptionsSnapshot TakeGeneralSnapshot(const Settings& settings);

// The archive and extract page options that apply to the current task only; shown in italics
// while "[show volatile options]" is 1.
const std::vector<std::string>& VolatileOptionControls();

// The settings pages' check boxes whose readers belong to the option model; the snapshot keeps
// them too.
const std::vector<std::string>& GeneralModelControls();
