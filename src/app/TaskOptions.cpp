/*
 * Connects the option code, which works on an OptionsContext, with the application state. In one
 * direction AppOptionsServices passes requests from the option code on to free functions that take
 * the state. In the other, OptionsOf wraps the state in a context, and the functions at the end
 * build one and call the overload that takes it. Each call builds its own context, while the
 * services object is kept in the state and shared.
 */
#include "app/TaskOptions.h"

#include "app/StandIns.h"
#include "options/OptionReaders.h"

// The leading "::" here and in the methods below picks the free function. Without it the name
// would resolve to the method itself, which does not take a state.
void AppOptionsServices::SetArchiveFormatUI(const std::string& formatText) {
    ::SetArchiveFormatUI(state_, formatText);
}

void AppOptionsServices::FillSevenZipOptions(const std::string& formatWord,
                                             const std::string& method, const std::string& level) {
    ::FillSevenZipOptions(state_, formatWord, method, level);
}

void AppOptionsServices::FillLevels(const std::string& formatText) {
    ::FillLevels(state_, formatText);
}

void AppOptionsServices::UpdateSplitIcon() {
    ::UpdateSplitIcon(state_);
}

void AppOptionsServices::SyncConvertOptions() {
    ::SyncConvertOptions(state_);
}

// The free function has a different name here, as it does in RefreshOptionsControls and
// RecentCustomCommandsRestored, so a search for the method name alone will not find it.
std::string AppOptionsServices::DefaultArchiveFileName(const std::string& formatText) {
    return ::DefaultArchiveName(state_, formatText);
}

std::string AppOptionsServices::ComposeArchiveName(const std::string& name) {
    return ::ComposeArchiveName(state_, name);
}

void AppOptionsServices::UpdateTaskSummaryCaption(const std::string& formatText) {
    ::UpdateTaskSummaryCaption(state_, formatText);
}

void AppOptionsServices::StoreLevelForFormat() {
    ::StoreLevelForFormat(state_);
}

void AppOptionsServices::RefreshOptionsControls() {
    ::SetOptionsControls(state_);
}

void AppOptionsServices::CheckBoxEnumdClick() {
    ::CheckBoxEnumdClick(state_);
}

void AppOptionsServices::cbAdvfAddClick() {
    ::cbAdvfAddClick(state_);
}

void AppOptionsServices::cbAdvfExtClick() {
    ::cbAdvfExtClick(state_);
}

void AppOptionsServices::cbRARClick() {
    ::cbRARClick(state_);
}

void AppOptionsServices::cbRAR5Click() {
    ::cbRAR5Click(state_);
}

void AppOptionsServices::ZpaqCheckBoxClick(const std::string& name) {
    ::ZpaqCheckBoxClick(state_, name);
}

void AppOptionsServices::RecentCustomCommandsRestored() {
    ::ApplyRecentCustomCommands(state_);
}

void AppOptionsServices::SetExtractMenuCaptions(bool newFolder) {
    ::SetExtractMenuCaptions(state_, newFolder);
}

void AppOptionsServices::ClearPendingTwoStepExtraction() {
    ::ClearPendingTwoStepExtraction(state_);
}

namespace {

// The stand-ins serve a state that no window has given its own services.
OptionsServices& ServicesOf(AppState& state) {
    // Created on first use and then kept, so services that a window has already set are not
    // replaced. The returned reference is good only as long as the state holds this object.
    if (!state.optionServices) state.optionServices = std::make_shared<AppOptionsServices>(state);
    return *state.optionServices;
}

} // namespace

OptionsContext OptionsOf(AppState& state) {
    // The settings, options and language come straight from the state; the fields below are filled
    // in one by one.
    OptionsContext context{state.settings, state.options, ServicesOf(state), state.language};
    // These values are taken at the moment of the call. A context kept for longer would miss later
    // changes, such as a new RarAvailable after DetectRar.
    context.interactiveRun = state.flags.InteractiveSession;
    context.updatingOpenArchive = state.archiveJob.UpdateOpenArchive;
    context.backendKey = state.BackendKey;
    context.rarAvailable = state.RarAvailable;
    return context;
}

void InstallTaskOptionHandlers(AppState& state) {
    // The handlers get a function and not a finished context, so each event sees current values.
    // The state is captured by reference and must outlive the controls' handlers.
    InstallOptionHandlers(state.options.controls, [&state] { return OptionsOf(state); });
}

void LoadOptionControls(AppState& state) {
    OptionsContext context = OptionsOf(state);
    LoadOptionControlsFromSettings(context);
}

void ReadAddOptions(AppState& state) {
    OptionsContext context = OptionsOf(state);
    // Not a recursion: the argument is an OptionsContext, so the overload of the option code is
    // called. The same holds for the functions of this pattern below.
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
    // Reads this one control by its name, where ReadAddOptions and ReadExtractOptions read a whole
    // group.
    ReadOptionControl(context, "ComboBoxARCLevel");
}
