/*
 * Turns a change of one option control into changes of those that depend on it: a handler reads
 * the box that fired, then sets the enabled, visible, checked or text state of others, and some
 * handlers also store the choice in the settings or options. InstallTaskPageHandlers binds them by
 * control name and builds a new OptionsContext for each event, so the state lives in the control
 * model and not here. Changing a box from code can run that box's own handler in the middle of
 * another one, so the order of steps matters. ComposeOutputName joins the folder and base fields
 * into the whole name; EditAddNameChange goes the other way.
 */
#include "options/TaskPageRules.h"

#include "options/FormatChoice.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

namespace {

constexpr int kTextConvert = 651;
constexpr int kTextArchive = 818;
constexpr int kTextWorkingDirectory = 614;
constexpr int kWorkDirectoryNone = 5;

OptionControl Control(OptionKind kind, bool hidden = false) {
    OptionControl control;
    control.kind = kind;
    control.hidden = hidden;
    return control;
}

std::string LowerExtension(const std::string& name) {
    // Searching for dot and slash together finds whichever comes last, so a dot in a folder name
    // does not count: "a/x.TAR" gives ".tar", while "a.tar/x" stops at the slash and gives an
    // empty string.
    const size_t dot = name.find_last_of("./");
    if (dot == std::string::npos || name[dot] != '.') return "";
    std::string extension = name.substr(dot);
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return extension;
}

// The output name composed again from its folder and base fields.
void ComposeOutputName(OptionsContext& context) {
    // The folder text is joined as it stands, so EditAddFilepath must already end with its
    // separator. Callers set the folder and base fields first, because both are read here.
    auto& c = context.controls();
    c.SetText("EditAddName", c.Text("EditAddFilepath") +
                                 context.services.ComposeArchiveName(c.Text("EditAddFilename")));
}

// The output name's change handler: the typed name splits into folder and base, then the status
// label waits for the next summary.
void OutputNameChanged(OptionsContext& context) {
    EditAddNameChange(context);
    auto& c = context.controls();
    c.SetVisible("LabelStatusAr", false);
    c.SetText("LabelStatusAr", context.Text(kTextWorkingDirectory) + " " +
                                   context.services.WorkingDirectoryCaption());
}

} // namespace

void AddTaskPageControls(OptionControls& c) {
    for (const char* button : {"ButtonOutAdd", "ButtonEditNameAdd", "ButtonOutExtract",
                               "ButtonEditNameOutExtract", "LabelTitleAdd1", "labelRARdict"})
        c.Add(button, Control(OptionKind::Plain));
    c.Add("LabelStatusAr", Control(OptionKind::Plain));
    // Both placeholders start hidden; the two "original path" handlers show them in place of the
    // real name.
    c.Add("EditAddSame", Control(OptionKind::Edit, true));
    c.Add("EditOutExtractSame", Control(OptionKind::Edit, true));
    c.Add("CheckBoxSameExt", Control(OptionKind::Check));
}

void InstallTaskPageHandlers(OptionControls& controls, std::function<OptionsContext()> make) {
    // Wraps a plain routine as a handler. The context is a local that lives for one run, so a
    // routine must not keep a reference to it. The factory is captured by copy because handlers
    // outlive this call.
    auto run = [make](void (*routine)(OptionsContext&)) {
        return [make, routine] {
            OptionsContext context = make();
            routine(context);
        };
    };
    controls.SetHandler("CheckBoxConvert", run(CheckBoxConvertChange));
    controls.SetHandler("CheckBoxTarBefore", run(CheckBoxTarBeforeClick));
    controls.SetHandler("CheckBoxSameArc", run(ApplySameArchivePathOption));
    controls.SetHandler("CheckBoxSeparate", run(UpdateSeparateArchiveControls));
    controls.SetHandler("CheckBoxSameExt", run(ApplySameExtractPathOption));
    controls.SetHandler("EditAddName", run(OutputNameChanged));
    controls.SetHandler("EditAddSame", run(OutputNameChanged));
    controls.SetHandler("cbRAR", run(cbRARClick));
    controls.SetHandler("cbRAR5", run(cbRAR5Click));
    for (const char* zpaq :
         {"CheckBoxzpaqall", "CheckBoxzpaqabsolute", "CheckBoxzpaqforce", "CheckBoxzpaqfull"})
        controls.SetHandler(zpaq, [make, name = std::string(zpaq)] {
            // These boxes share one routine, so the name is captured as its own string to tell it
            // which box fired.
            OptionsContext context = make();
            ZpaqCheckBoxClick(context, name);
        });
}

std::string FirstAddTabCaption(const OptionsContext& context, bool convert) {
    // Six spaces go on both sides of the text, so a caption of 7 characters becomes 19 wide.
    const std::string pad(6, ' ');
    return pad + context.Text(convert ? kTextConvert : kTextArchive) + pad;
}

void CheckBoxConvertChange(OptionsContext& context) {
    auto& c = context.controls();
    const bool convert = c.Checked("CheckBoxConvert");
    c.SetText("LabelTitleAdd1", FirstAddTabCaption(context, convert));
    c.SetVisible("CheckBoxConvertPW", convert);
    c.SetVisible("CheckBoxConvertVerbose", convert);
    context.options.ConversionRequested = convert ? 1 : 0;
}

void CheckBoxTarBeforeClick(OptionsContext& context) {
    auto& c = context.controls();
    if (!c.Checked("CheckBoxTarBefore")) {
        // Turning the box off unlocks the three boxes but does not check them again; their earlier
        // states are not remembered.
        for (const char* name : {"CheckBoxSameArc", "CheckBoxSeparate", "CheckBoxConvert"})
            c.SetEnabled(name, true);
        return;
    }
    // Leaving separate mode gives the base name back: it is made from the default for the current
    // archive type, and the whole name is composed after it because it reads that field.
    if (c.Checked("CheckBoxSeparate")) {
        c.SetEnabled("EditAddFilename", true);
        c.SetText("EditAddFilename", context.services.DefaultArchiveFileName(c.ItemText("cbType")));
        ComposeOutputName(context);
    }
    // Each box whose state changes runs its own handler on the way.
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"})
        c.SetChecked(name, false);
    // Locking needs its own loop after the unchecking. The handler of CheckBoxSameArc enables
    // CheckBoxSeparate when it is turned off, which would undo a lock set earlier.
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxConvert"})
        c.SetEnabled(name, false);
    // Hidden here as well, because CheckBoxConvert's handler does not run if that box was already
    // off.
    c.SetVisible("CheckBoxConvertPW", false);
    c.SetVisible("CheckBoxConvertVerbose", false);
}

void ApplySameArchivePathOption(OptionsContext& context) {
    auto& c = context.controls();
    const bool same = c.Checked("CheckBoxSameArc");
    for (const char* name : {"ButtonOutAdd", "EditAddName", "ButtonEditNameAdd"})
        c.SetEnabled(name, !same);
    c.SetVisible("EditAddSame", same);
    // Original paths imply one archive per input, so the separate box is forced on and locked;
    // turning this option off clears and unlocks it.
    c.SetChecked("CheckBoxSeparate", same);
    c.SetEnabled("CheckBoxSeparate", !same);
    // The box's handler runs on a change of state, so this call also covers a box that already had
    // the wanted state.
    context.services.UpdateSeparateArchiveControls();
}

void UpdateSeparateArchiveControls(OptionsContext& context) {
    auto& c = context.controls();
    const bool separate = c.Checked("CheckBoxSeparate");
    // While on, the window shows the output name read-only: the job names each archive.
    c.SetEnabled("EditAddFilename", !separate);
    // While separate archives are on, the present base name is left as it is; turning them off
    // replaces it with the default for the type in cbType.
    if (separate) return;
    c.SetText("EditAddFilename", context.services.DefaultArchiveFileName(c.ItemText("cbType")));
    ComposeOutputName(context);
}

void ApplyChosenArchiveName(OptionsContext& context, const std::string& chosen) {
    auto& c = context.controls();
    c.SetText("EditAddFilepath", PathBeforeDelimiter(chosen));
    // With separate archives on, the job names the archives, so just the folder is taken from the
    // choice and the base name stays.
    if (!c.Checked("CheckBoxSeparate")) c.SetText("EditAddFilename", NameAfterDelimiter(chosen));
    std::string name = c.Text("EditAddFilename");
    // A ".tar" ending is tested before the composed one. Either is removed from the base, since
    // ComposeOutputName adds the ending again and "in.7z" could otherwise end up with it twice.
    if (LowerExtension(name) == ".tar") {
        StripShortExtension(name);
        c.SetText("EditAddFilename", name);
    } else if (StripComposedExtension(context, name)) {
        // The name chosen is the archive's whole name ("in.7z" as offered), not its base.
        c.SetText("EditAddFilename", name);
    }
    ComposeOutputName(context);
    // The ending as chosen ("other.7Z"), as a typed one is kept.
    if (AsciiLowerCase(c.Text("EditAddName")) == AsciiLowerCase(chosen))
        c.SetText("EditAddName", chosen);
}

void cbRARClick(OptionsContext& context) {
    auto& c = context.controls();
    const bool rar = c.Checked("cbRAR");
    // The custom command line and the RAR panel take turns, so exactly one of them is set visible.
    c.SetVisible("CompressionCustom", !rar);
    c.SetVisible("PanelRar", rar);
    context.settings.RarAsCustom = rar ? 1 : 0;
    if (rar)
        context.services.DetectRar();
    else
        ApplyRecentCustomCommand(context);
    // Run last so that the RAR5 setting and its dependent controls agree with cbRAR5 whichever way
    // the tool was switched.
    cbRAR5Click(context);
}

void cbRAR5Click(OptionsContext& context) {
    auto& c = context.controls();
    const bool rar5 = c.Checked("cbRAR5");
    context.settings.RarFormat5 = rar5 ? 1 : 0;
    for (const char* name : {"cbRARBLAKE2", "labelRARdict", "comboRARdict"})
        c.SetEnabled(name, rar5);
}

void ZpaqCheckBoxClick(OptionsContext& context, const std::string& name) {
    auto& c = context.controls();
    Settings& s = context.settings;
    const bool on = c.Checked(name);
    const uint8_t value = on ? 1 : 0;
    if (name == "CheckBoxzpaqabsolute") {
        s.ZpaqExtractOption[2] = value;
        // Absolute paths exclude the other two path boxes, which are locked but keep their checks
        // and stored values.
        c.SetEnabled("CheckBoxzpaqall", !on);
        c.SetEnabled("CheckBoxzpaqfull", !on);
    } else if (name == "CheckBoxzpaqall" || name == "CheckBoxzpaqfull") {
        if (name == "CheckBoxzpaqall")
            s.ZpaqExtractOption[1] = value;
        else
            s.ZpaqFullPaths = value;
        c.SetEnabled("CheckBoxzpaqabsolute", !on);
    } else if (name == "CheckBoxzpaqforce") {
        // This option excludes nothing, so no other box is touched. A name that matches no branch
        // changes nothing.
        s.ZpaqExtractOption[3] = value;
    }
}

void ApplySameExtractPathOption(OptionsContext& context) {
    auto& c = context.controls();
    const bool same = c.Checked("CheckBoxSameExt");
    for (const char* name : {"ButtonOutExtract", "ButtonEditNameOutExtract"})
        c.SetEnabled(name, !same);
    c.SetVisible("EditOutExtractSame", same);
    // The field keeps its own hint (the work-folder warning), so it is not mirrored.
    context.services.EnableExtractOutputField(!same);
}

std::string ChosenExtractFolder(const std::string& folder) {
    // The empty test comes first because back() needs at least one character. "/tmp/out" becomes
    // "/tmp/out/", while "/" stays as it is.
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

void ApplyFirstExtractTab(OptionsContext& context, int workDirectoryMode) {
    context.controls().SetEnabled("CheckBoxrelative", workDirectoryMode != kWorkDirectoryNone);
}

void ApplyConsoleExtractTab(OptionsContext& context) {
    // This rule can disable the box but does not enable it; that is left to ApplyFirstExtractTab.
    if (context.settings.ScriptIgnoreInteractive == 1)
        context.controls().SetEnabled("CheckBoxrelative", false);
}
