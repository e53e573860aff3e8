/*
 * Binds the option rules, which work on an OptionsContext, to an AppState. The functions here
 * mostly build a new context with OptionsOf and pass it to the rule of the same or a similar name.
 * The context also carries the services the rules call back; AppOptionsServices is the set used
 * when no window has installed its own, so its window-only methods do nothing. LearnSevenZipCodecs
 * stands apart: it asks the 7z program for its codecs, at most once for a state, and keeps the
 * answer in a cache file.
 */
#include "app/jobpages/TaskOptions.h"

#include "app/jobpages/RarRules.h"
#include "options/FormatChoice.h"
#include "options/OptionReaders.h"
#include "options/SevenZipLists.h"
#include "options/TaskPageRules.h"
#include "platform/ChildProcess.h"
#include "platform/PrivateTempFolder.h"
#include "util/ToolResolver.h"

namespace {

// The file in the private folder that keeps the last "7z i" answer.
constexpr const char* kSevenZipCodecsCache = "7z-codecs.txt";

} // namespace

// The leading :: is needed here and in the methods below: without it the lookup would stop at the
// member of the same name, which does not take a context. Unlike the free function that takes an
// AppState, this path does not ask 7z for its codecs first.
void AppOptionsServices::SetArchiveFormatUI(const std::string& formatText) {
    OptionsContext context = OptionsOf(state_);
    ::SetArchiveFormatUI(context, formatText);
}

void AppOptionsServices::FillSevenZipOptions(const std::string& formatWord,
                                             const std::string& method, const std::string& level) {
    OptionsContext context = OptionsOf(state_);
    ::FillSevenZipOptions(context, formatWord, method, level);
}

void AppOptionsServices::FillLevels(const std::string& formatText) {
    OptionsContext context = OptionsOf(state_);
    ::FillLevels(context, formatText);
}

void AppOptionsServices::UpdateSplitIcon() {
    OptionsContext context = OptionsOf(state_);
    ::UpdateSplitIcon(context);
}

void AppOptionsServices::SyncConvertOptions() {
    OptionsContext context = OptionsOf(state_);
    ::SyncConvertOptions(context);
}

std::string AppOptionsServices::DefaultArchiveFileName(const std::string& formatText) {
    OptionsContext context = OptionsOf(state_);
    return ::DefaultArchiveFileName(context, formatText);
}

std::string AppOptionsServices::ComposeArchiveName(const std::string& name) {
    OptionsContext context = OptionsOf(state_);
    return ::ComposeArchiveName(context, name);
}

void AppOptionsServices::UpdateTaskSummaryCaption(const std::string& formatText) {
    OptionsContext context = OptionsOf(state_);
    ::UpdateTaskSummaryCaption(context, formatText);
}

void AppOptionsServices::StoreLevelForFormat() {
    OptionsContext context = OptionsOf(state_);
    ::StoreLevelForFormat(context);
}

void AppOptionsServices::RefreshOptionsControls() {
    // Without a window there are no mirrors to refresh; the window's services do it.
}

void AppOptionsServices::CheckBoxEnumdClick() {
    // Without a window there is no job list to read again; the window's services do it.
}

void AppOptionsServices::cbRARClick() {
    OptionsContext context = OptionsOf(state_);
    ::cbRARClick(context);
}

void AppOptionsServices::cbRAR5Click() {
    OptionsContext context = OptionsOf(state_);
    ::cbRAR5Click(context);
}

void AppOptionsServices::ApplySameArchivePathOption() {
    OptionsContext context = OptionsOf(state_);
    ::ApplySameArchivePathOption(context);
}

void AppOptionsServices::UpdateSeparateArchiveControls() {
    OptionsContext context = OptionsOf(state_);
    ::UpdateSeparateArchiveControls(context);
}

// Gets the state itself and not a context, because a context carries only the RarAvailable value
// that OptionsOf put there when it was built.
void AppOptionsServices::DetectRar() {
    DetectRarOptions(state_);
}

void AppOptionsServices::ZpaqCheckBoxClick(const std::string& name) {
    OptionsContext context = OptionsOf(state_);
    ::ZpaqCheckBoxClick(context, name);
}

void AppOptionsServices::RecentCustomCommandsRestored() {
    // Only the main window shows the recent custom executables (its own services).
}

void AppOptionsServices::SetExtractMenuCaptions(bool /*newFolder*/) {
    // Only the main window shows the extract menus (its own services).
}

void AppOptionsServices::ClearPendingTwoStepExtraction() {
    extract::ClearPendingTwoStepExtraction(state_.extractJob);
}

void AppOptionsServices::SetBackendKey(const std::string& key) {
    // OptionsOf and MakeLauncherContext read this key while building, so contexts made from now on
    // start with the new one.
    state_.BackendKey = key;
    // A format was chosen: the operation word of the last run no longer applies.
    state_.launcher.OperationWord.clear();
}

// The text goes into the pending task request; no control is touched here.
void AppOptionsServices::SetTaskDetailsText(const std::string& text) {
    state_.tasks.request.TaskDetailsText = text;
}

void AppOptionsServices::UpdatePasswordIndicators() {
    // Only the main window shows the password indicators (its own services).
}

namespace {

// These services serve a state that no window has given services of its own.
OptionsServices& ServicesOf(AppState& state) {
    // Made on first use and owned by the state, while the services in turn work on that state.
    // Services already installed, such as a window's, are kept, so a window's own set takes effect
    // from the next context on.
    if (!state.optionServices) state.optionServices = std::make_shared<AppOptionsServices>(state);
    return *state.optionServices;
}

} // namespace

// The flags and the key are filled in at the moment of the call, which is why callers take a new
// context for each action and do not keep one. The job lists are passed as a pointer into the
// state, so the context must not outlive it.
OptionsContext OptionsOf(AppState& state) {
    OptionsContext context{state.settings, state.options, ServicesOf(state), state.language};
    context.interactiveRun = state.flags.InteractiveSession;
    context.updatingOpenArchive = state.archiveJob.UpdateOpenArchive;
    context.backendKey = state.BackendKey;
    context.rarAvailable = state.RarAvailable;
    context.jobLists = &state.jobLists;
    return context;
}

// The handlers get a function that builds a context, not a finished one, so a click sees the state
// as it is then. The state is captured by reference and must live as long as the handlers can be
// called.
void InstallTaskOptionHandlers(AppState& state) {
    InstallOptionHandlers(state.options.controls, [&state] { return OptionsOf(state); });
    InstallTaskPageHandlers(state.options.controls, [&state] { return OptionsOf(state); });
}

void CheckBoxSameExtClick(AppState& state) {
    OptionsContext context = OptionsOf(state);
    ApplySameExtractPathOption(context);
}

void LoadOptionControls(AppState& state) {
    OptionsContext context = OptionsOf(state);
    LoadOptionControlsFromSettings(context);
}

// This wrapper and those below share their names with the option rules. The argument type picks
// the overload: passing the context reaches the rule, while passing the state would call the
// wrapper again without end.
void ReadAddOptions(AppState& state) {
    OptionsContext context = OptionsOf(state);
    ReadAddOptions(context);
}

void ApplyAddOptionsToGui(AppState& state) {
    OptionsContext context = OptionsOf(state);
    ApplyAddOptionsToGui(context);
}

void ReadExtractOptions(AppState& state) {
    OptionsContext context = OptionsOf(state);
    ReadExtractOptions(context);
}

void ApplyExtractOptionsToGui(AppState& state) {
    OptionsContext context = OptionsOf(state);
    ApplyExtractOptionsToGui(context);
}

std::string GetExtractNamingCaption(AppState& state) {
    OptionsContext context = OptionsOf(state);
    return GetExtractNamingCaption(context);
}

void ReadComboBoxARCLevel(AppState& state) {
    OptionsContext context = OptionsOf(state);
    // The control is picked by its name as text, so a renamed control must be changed here too;
    // the compiler would not notice.
    ReadOptionControl(context, "ComboBoxARCLevel");
}

void SetArchiveFormatUI(AppState& state, const std::string& format) {
    // Comes before the context and the format's controls, so that they can use the codec answer.
    // The first call for a state may wait for the 7z program; later ones return at once.
    LearnSevenZipCodecs(state);
    OptionsContext context = OptionsOf(state);
    SetArchiveFormatUI(context, format);
}

std::string ComposeArchiveName(AppState& state, const std::string& name) {
    OptionsContext context = OptionsOf(state);
    return ComposeArchiveName(context, name);
}

void StoreLevelForFormat(AppState& state) {
    OptionsContext context = OptionsOf(state);
    StoreLevelForFormat(context);
}

void UpdateTaskSummaryCaption(AppState& state, const std::string& format) {
    OptionsContext context = OptionsOf(state);
    UpdateTaskSummaryCaption(context, format);
}

void FillLevels(AppState& state, const std::string& key) {
    OptionsContext context = OptionsOf(state);
    FillLevels(context, key);
}

void SetArchiveOutputFolder(AppState& state, const std::string& folder) {
    OptionsContext context = OptionsOf(state);
    SetArchiveOutputFolder(context, folder);
}

void pcustmakecabClick(AppState& state) {
    OptionsContext context = OptionsOf(state);
    pcustmakecabClick(context);
}

// Tries the cache file first and starts 7z only when that has no answer for this program file.
// When neither gives a list, sevenZipCodecs and sevenZipCodecsKnown are left as they were.
void LearnSevenZipCodecs(AppState& state) {
    OptionsState& options = state.options;
    if (options.sevenZipCodecsAsked) return;
    // Set before the attempt, so a failed or slow 7z is not started again each time a format is
    // chosen.
    options.sevenZipCodecsAsked = true;
    // The same four values that ToolLocationsOf takes from a form, read here from the state so
    // that no window is needed. A new field in ToolLocations has to be filled in both places.
    ToolLocations where;
    where.BinFolder = state.folders.BinFolder;
    where.ProgramFolder = state.folders.ProgramFolder;
    where.UseSystem7z = state.settings.UseSystem7z;
    where.SevenZipAlias = state.settings.SevenZipAlias;
    const ResolvedTool tool = ResolveSevenZip(where);
    // The answer of the same 7z program file is kept in the private folder between runs.
    const std::string key = SevenZipCodecsCacheKey(tool.path);
    // Without a private folder the name stays empty, which turns off both reading and writing the
    // cache; 7z is then asked directly. The file name is appended as it is, so TempFolder must end
    // with a separator.
    const std::string cacheFile =
        state.folders.TempFolder.empty() ? "" : state.folders.TempFolder + kSevenZipCodecsCache;
    if (!cacheFile.empty()) {
        // The key made from the tool's path is passed along, so an answer kept for another 7z
        // program is not taken for this one. A match ends the function without starting a process.
        if (auto cached = ReadCachedSevenZipCodecs(cacheFile, key)) {
            options.sevenZipCodecs = std::move(*cached);
            options.sevenZipCodecsKnown = true;
            return;
        }
    }
    // Started by the path's bytes: a program folder whose name is not UTF-8 stays the same.
    const platform::ProcessOutcome asked = platform::RunWithTimeLimit({tool.path, "i"}, 5000);
    if (asked.exitCode != 0) return; // the stock methods count as runnable
    std::vector<std::string> codecs = ParseSevenZipCodecs(asked.output);
    // Output without a recognised codec counts as no answer. Returning before the write also keeps
    // an empty list out of the cache, so the next run of the program can ask again.
    if (codecs.empty()) return;
    // The folder is made ready before the file is written. If that fails, only the caching is
    // skipped and the answer is still used for this run.
    if (!cacheFile.empty() && platform::EnsurePrivateFolderAndParents(state.folders.TempFolder))
        WriteCachedSevenZipCodecs(cacheFile, key, codecs);
    // Moved only after the cache was written, since the move leaves the local list without its
    // contents.
    options.sevenZipCodecs = std::move(codecs);
    options.sevenZipCodecsKnown = true;
}
