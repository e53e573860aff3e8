/*
 * Declares the bridge between the WindowHooks interface, which the configuration code calls, and
 * the main window's form. The object keeps a reference to the form and no data of its own, so each
 * answer reflects the form at the moment of the call. One group of methods applies values as they
 * are read, the other serves the saving of the state.
 */
#pragma once

#include "app/frame/WindowHooks.h"

class TFormKivch;

// The main window's answers to the configuration load and the saving of the state.
class MainWindowHooks final : public WindowHooks {
public:
    // Only binds the reference, so it may be built while the form itself is still under
    // construction; the hooks need the form's parts to exist.
    explicit MainWindowHooks(TFormKivch& form) : form_(form) {}

    // Reading the configuration.
    void LoadLanguage(const std::string& languageName) override;
    void ApplyToolbarStyle() override;
    void SetOptionsControls() override;
    void ApplyBrowserColumns() override;
    void ApplyThemeColors() override;
    void ShowConfFolder(const std::string& folder) override;
    std::vector<ScreenRect> Screens() override;
    std::optional<MainWindowPlacement> MainWindowPlacementNow() override;
    // In the order dictionary, word, passes, solid; no value while one of the lists is still
    // unfilled.
    std::optional<std::array<int32_t, 4>> SevenZipAdvancedIndexes() override;
    std::optional<int32_t> ArchiveCreationActionIndex() override;
    void UpdateSearchHistoryMenus() override;
    void PurgeMissingRecentArchives(std::array<std::string, 8>& recentArchives) override;
    void PurgeMissingRecentFolders(std::array<std::string, 8>& recentFolders) override;
    void UpdateRecentPathMenus() override;
    void FillRecentGrid() override;
    // The settings pages' general options.
    void ApplyBrowserLevel(uint8_t browserSpeedLevel) override;
    void MarkVolatileOptions(int32_t showVolatileOptions) override;
    void ParseEvaluateExtensions(const std::string& extensions) override;
    void ParseEvaluateExtensionsSecondary(const std::string& extensions) override;
    void SetCodePageMenus() override;
    void SetVirtualModeDefaultCaption() override;
    void ApplyLogMenuState(uint8_t keepTaskLog) override;
    void ApplyTarPipeOption() override;
    void ApplyUntarPipeOption() override;
    void LoadLayout(const std::string& path) override;
    void DetectRar() override;
    void SetFlatArchives(uint8_t archiveBrowserStyle) override;

    // Saving the state.
    void HideMainWindow() override;
    void AddRecentFolder() override;
    bool FlatViewActive() override;
    bool SaveBookmarks() override;
    void ReportSaveFailure(const std::string& path) override;
    bool SaveTabs() override;
    void DeleteOpenArchiveTempFolders() override;
    void CleanTempFolders() override;
    void RequestCancel() override;

private:
    // Not owned: the form has to outlive this object.
    TFormKivch& form_;
};
