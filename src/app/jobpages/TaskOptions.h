#pragma once

#include "app/frame/AppState.h"

#include <string>

// The archive and extract options of the program: the option model of src/options run on the
// program-wide state, with the routines of other features it calls.

// The routines of other features that the option readers call; a window may override the ones
// that touch it (the window caption).
class AppOptionsServices : public OptionsServices {
public:
    explicit AppOptionsServices(AppState& state) : state_(state) {}

    void SetArchiveFormatUI(const std::string& formatText) override;
    void FillSevenZipOptions(const std::string& formatWord, const std::string& method,
                             const std::string& level) override;
    void FillLevels(const std::string& formatText) override;
    void UpdateSplitIcon() override;
    void SyncConvertOptions() override;
    std::string DefaultArchiveFileName(const std::string& formatText) override;
    std::string ComposeArchiveName(const std::string& name) override;
    void UpdateTaskSummaryCaption(const std::string& formatText) override;
    void StoreLevelForFormat() override;
    void RefreshOptionsControls() override;
    void CheckBoxEnumdClick() override;
    void cbRARClick() override;
    void cbRAR5Click() override;
    void DetectRar() override;
    void ApplySameArchivePathOption() override;
    void UpdateSeparateArchiveControls() override;
    void ZpaqCheckBoxClick(const std::string& name) override;
    void RecentCustomCommandsRestored() override;
    void SetExtractMenuCaptions(bool newFolder) override;
    void ClearPendingTwoStepExtraction() override;
    void SetBackendKey(const std::string& key) override;
    void SetTaskDetailsText(const std::string& text) override;
    void UpdatePasswordIndicators() override;

protected:
    AppState& state_;
};

// The option routines' view of the program-wide state.
OptionsContext OptionsOf(AppState& state);

// Gives the option controls their handlers; once, when the main window is made.
void InstallTaskOptionHandlers(AppState& state);
// Puts the settings into the option controls (after each configuration load).
void LoadOptionControls(AppState& state);

// "Extract to original path": the output folder gives way to its placeholder.
void CheckBoxSameExtClick(AppState& state);

// The page snapshots and the readers that other parts of the program call by name.
void ReadAddOptions(AppState& state);
void ApplyAddOptionsToGui(AppState& state);
void ReadExtractOptions(AppState& state);
void ApplyExtractOptionsToGui(AppState& state);
std::string GetExtractNamingCaption(AppState& state);
void ReadComboBoxARCLevel(AppState& state);

// The format choice of the archive page, run on the program-wide state.
void SetArchiveFormatUI(AppState& state, const std::string& format);
std::string ComposeArchiveName(AppState& state, const std::string& name);
void StoreLevelForFormat(AppState& state);
void UpdateTaskSummaryCaption(AppState& state, const std::string& format);
void FillLevels(AppState& state, const std::string& key);
void SetArchiveOutputFolder(AppState& state, const std::string& folder);
void pcustmakecabClick(AppState& state);
// Asks the installed 7z once per run which codecs it has ("7z i"); the lists offer the others
// disabled.
void LearnSevenZipCodecs(AppState& state);
