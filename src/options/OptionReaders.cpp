/*
 * Moves option values between the controls of the archive and extract pages and Settings, in both
 * directions. A control's event runs a handler that builds an OptionsContext and calls a choice
 * routine, a service or ReadOptionControl. That reader looks the name up in one table of plain
 * options and otherwise goes through branches for controls with side effects. The same table
 * drives loading, which sets the values without running handlers and therefore brings the
 * dependent controls into line itself. Some settings show in several controls, and a handler then
 * copies the new value to the others.
 */
#include "options/OptionReaders.h"

#include "options/FormatChoice.h"
#include "options/FormatTexts.h"

#include <variant>

// Text numbers count from 1. Zero, negative numbers, numbers past the end of the language's list
// and entries that are empty there fall back to the English text, so a partly translated language
// still shows words. With 100 texts, 100 is looked up in the language and 101 goes straight to
// English.
std::string OptionsContext::Text(int number) const {
    if (number >= 1 && number <= static_cast<int>(language.texts.size()) &&
        !language.Text(number).empty())
        return language.Text(number);
    return std::string(DefaultEnglishText(number));
}

// Refuses a value that does not fit instead of letting the cast wrap: 255 is stored, while 256
// would become 0 and is rejected. An index of -1, meaning no selection, is rejected too, so
// callers that ignore the result simply keep the old option.
bool StoreIndex8(uint8_t& option, int64_t index) {
    if (index < 0 || index > 255) return false;
    option = static_cast<uint8_t>(index);
    return true;
}

namespace {

// An option that one control keeps: an 8-bit or a 32-bit setting, or a text.
using OptionMember =
    std::variant<uint8_t Settings::*, int32_t Settings::*, std::string Settings::*>;

// Ties a control's name to a member of Settings, not to a particular Settings object, so one table
// serves both storing and loading for whichever context is passed in.
struct StoredOption {
    const char* control;
    // The type held by the variant decides how Store and Load convert the value, so changing a
    // member's type in Settings also changes its range rule here.
    OptionMember option;
    bool refreshAfter = false; // the reader ends with RefreshOptionsControls
};

// The controls whose reader stores the control and, at most, refreshes the option controls.
const std::vector<StoredOption>& StoredOptions() {
    // Built once on first use and const afterwards, so the pointers FindStoredOption hands out
    // stay valid for the rest of the run. A new plain option needs just a row here: reading,
    // handler and loading all follow from the table.
    static const std::vector<StoredOption> table = {
        // Archive page.
        {"CheckBoxMailKeep", &Settings::KeepMailedArchives},
        {"CheckBoxConvertPW", &Settings::ConversionPassword},
        {"CheckBoxConvertVerbose", &Settings::VerboseConversion},
        {"cbEncExtension", &Settings::EncSuffix},
        {"CheckBoxDate", &Settings::TimestampSuffix},
        {"cbCustomExtension", &Settings::CustomExtensionOn},
        {"EditCustomExtension", &Settings::CustomExtension},
        {"SpinEditSplit", &Settings::SpanningSize},
        {"ComboBoxSplit", &Settings::SpanningUnit},
        {"CheckBoxSolidExtension", &Settings::SevenZipSortByType},
        {"ComboBox7zMemuse", &Settings::SevenZipMemoryPercent},
        {"Edit7zOpt", &Settings::SevenZipOtherOptions},
        {"ComboBoxTAR", &Settings::TarStandard},
        {"ComboBoxTARTS", &Settings::TimestampPrecision},
        {"CheckBoxstl", &Settings::SevenZipTimeFromNewest},
        {"CheckBoxssp", &Settings::SevenZipKeepAccessTime},
        {"CheckBoxsnh", &Settings::StoreHardLinks},
        {"CheckBoxsnl", &Settings::StoreSymLinks},
        {"CheckBox7zOF", &Settings::SevenZipOpenFiles},
        {"CheckBoxsnoi", &Settings::TarStoreOwnerIds},
        {"CheckBoxsnon", &Settings::TarStoreOwnerNames},
        {"ComboBoxArcSolid", &Settings::ArcSolidMode},
        {"CheckBoxARCrr", &Settings::ArcRecoveryRecords},
        {"CheckBoxARCabs", &Settings::ArcAbsolutePaths},
        {"EditOParc", &Settings::ArcOtherOptions},
        {"ComboBoxARCalgo", &Settings::ArcCipher},
        {"CheckBoxBrotli", &Settings::BrotliLargeWindow},
        {"CheckBoxZstd", &Settings::ZstdLongWindow},
        {"CheckBoxQuadMax", &Settings::QuadLevel, true},
        {"ComboBoxPAQLevel", &Settings::ZpaqLevel},
        {"ComboBoxPAQThreads", &Settings::ZpaqThreads},
        {"ComboBoxUPX", &Settings::UpxLevel},
        {"ComboBoxKIVLevel", &Settings::KivLevel},
        {"ComboBoxKIVObj", &Settings::KivObjectCheck},
        {"ComboBoxKIVVol", &Settings::KivVolumeCheck},
        {"ComboBoxKIVStream", &Settings::KivStreamCheck},
        {"ComboBoxKIVKDFw", &Settings::KivKdfWorkLoad},
        {"ComboBoxSplitAlgo", &Settings::SplitCheckAlgorithm},
        {"EditOPcustom", &Settings::CustomArchiveCommand},
        {"ComboBoxArchiveCustom", &Settings::CustomArchiveMode, true},
        {"comboRARdict", &Settings::RarDictionary},
        {"cbRARBLAKE2", &Settings::RarBlake2},
        {"cbRARsfx", &Settings::RarSfx},
        {"cbRARsolid", &Settings::RarSolid},
        {"cbRARrr", &Settings::RarRecovery},
        {"seRARrr", &Settings::RarRecoveryPercent},
        {"cbRARrv", &Settings::RarRecoveryVolumesOn},
        {"seRARrv", &Settings::RarRecoveryVolumes},
        {"cbRARsaveopen", &Settings::RarOpenFiles},
        {"cbRARsavesecurity", &Settings::RarNtSecurity},
        {"cbRARsavestreams", &Settings::RarAltStreams},
        {"cbRARlock", &Settings::RarLock},
        {"CheckBoxEnumd", &Settings::EnumerateInputFolders},
        {"CheckBoxAutoOpen", &Settings::OpenOutputWhenDone},
        {"CheckBoxAutoBrowse", &Settings::BrowseOutputWhenDone},
        {"CheckBoxAutoTest", &Settings::TestAfterArchiving},
        {"CheckBoxAutoExtTar", &Settings::ExtractInnerTar},
        {"CheckBoxAutoExtTarConvert", &Settings::ConvertInnerTar},
        {"CheckBoxAutoOpenTar", &Settings::OpenInnerTar},
        {"CheckBoxDragDrop", &Settings::NativeDragDrop},
        {"CheckBoxEditArchives", &Settings::SyncPreviewedFiles},
        {"cbtimecreated", &Settings::StoreExtraTimestamps},
        {"cbcratio", &Settings::ProgressShows},
        {"CheckBoxNameAsParentFolder", &Settings::NameAfterParentFolder},
        // Extract page.
        {"ComboBoxActionExtract", &Settings::SevenZipAltAction, true},
        {"ComboBoxActionArc", &Settings::ArcAltAction, true},
        {"ComboBoxOverwriteARC", &Settings::ArcOverwritePolicy, true},
        {"CheckBoxExtActionAdv", &Settings::AceAltAction, true},
        {"CheckBoxExtNotArchives", &Settings::ExtractNonArchiveTypes, true},
        {"CheckBoxExtUnsupported", &Settings::ExtractUnsupportedTypes, true},
        {"CheckBoxExtUnsupportedTessaro", &Settings::ForceExtractUnsupported, true},
        {"CheckBoxsnzExt", &Settings::PropagateZoneId},
        {"CheckBoxZstdErrPolicy", &Settings::ZstdKeepDamaged},
        {"EditCustomParamExt", &Settings::CustomExtractParameters},
        {"ComboBoxCustomSyntaxExt", &Settings::CustomExtractMode, true},
    };
    return table;
}

// Compares the text of the names, in table order. A null result is not an error: it tells
// ReadOptionControl to try its own branches.
const StoredOption* FindStoredOption(const std::string& name) {
    for (const StoredOption& entry : StoredOptions())
        if (name == entry.control) return &entry;
    return nullptr;
}

// The number a control stands for: 1/0 for a check box, the index of a list, a spin value.
int64_t ControlNumber(const OptionControl& control) {
    switch (control.kind) {
    case OptionKind::Check:
        return control.checked ? 1 : 0;
    case OptionKind::Spin:
        return control.value;
    // Lists, radio groups and the remaining kinds give their index, which is negative when nothing
    // is selected. Callers have to deal with that case.
    default:
        return control.index;
    }
}

// An 8-bit option is range checked, a 32-bit one is cast as it stands and a text is copied. A list
// without a selection therefore stores 0 in an 8-bit option but its negative index in a 32-bit
// one.
void Store(Settings& settings, const OptionMember& option, const OptionControl& control) {
    if (auto* byte = std::get_if<uint8_t Settings::*>(&option)) {
        int64_t number = ControlNumber(control);
        // A list with no selection stores its first item.
        if (control.kind == OptionKind::List && number < 0) number = 0;
        // A number above 255 leaves the option as it was. So does -1 from a radio group, because
        // the correction above covers lists only.
        StoreIndex8(settings.*(*byte), number);
    } else if (auto* word = std::get_if<int32_t Settings::*>(&option)) {
        settings.*(*word) = static_cast<int32_t>(ControlNumber(control));
    } else if (auto* text = std::get_if<std::string Settings::*>(&option)) {
        settings.*(*text) = control.text;
    }
}

// Puts a stored option into its control without running any handler.
void Load(OptionControl& control, const Settings& settings, const OptionMember& option) {
    // Stays 0 for a text option, whose value goes into the control's text directly.
    int64_t number = 0;
    if (auto* byte = std::get_if<uint8_t Settings::*>(&option))
        number = settings.*(*byte);
    else if (auto* word = std::get_if<int32_t Settings::*>(&option))
        number = settings.*(*word);
    else if (auto* text = std::get_if<std::string Settings::*>(&option))
        control.text = settings.*(*text);
    switch (control.kind) {
    case OptionKind::Check:
        control.checked = number != 0;
        break;
    case OptionKind::Spin:
        // A stored value outside the spin's bounds shows as the nearest bound: with bounds 1 and
        // 10, a stored 0 shows as 1. The setting itself is not changed by this.
        control.value = std::clamp(number, control.minimum, control.maximum);
        break;
    case OptionKind::List:
    case OptionKind::Radio:
        // The items must be filled before loading, since a number without a matching item becomes
        // -1, no selection. With 5 items, 4 selects the last one and 5 selects none.
        control.index = number >= 0 && number < static_cast<int64_t>(control.items.size())
                            ? static_cast<int>(number)
                            : -1;
        break;
    default:
        break;
    }
}

// For settings that appear on both pages: the reader of one box calls this to give the other the
// same state.
void SetTwin(OptionsContext& context, const char* twin, bool checked) {
    context.controls().SetChecked(twin, checked);
}

// Stores nothing in Settings; the box only decides whether the keep option can be seen.
void ReadCheckBoxMailAdd(OptionsContext& context) {
    auto& c = context.controls();
    c.SetVisible("CheckBoxMailKeep", c.Checked("CheckBoxMailAdd"));
}

// The member pointer lets the archive and extract pages share this code while each keeps its own
// on/off setting. The mode list shows only while deletion is on.
void ReadDeleteInput(OptionsContext& context, const char* box, const char* modeList,
                     int32_t Settings::*option) {
    auto& c = context.controls();
    context.settings.*option = c.Checked(box) ? 1 : 0;
    c.SetVisible(modeList, c.Checked(box));
}

// Both pages' lists stand for the single DeletionMode. A list without a selection leaves the
// setting alone, yet its index is still copied so that the two lists agree.
void ReadDeleteMode(OptionsContext& context, const char* list, const char* twin) {
    auto& c = context.controls();
    const int index = c.Index(list);
    if (index >= 0) context.settings.DeletionMode = index;
    c.SetIndex(twin, index);
}

// Index 2 is "bcm" in the word list of ApplyQuadVariantChoice, so the order of the radio items,
// that list and this test must change together. For bcm the block list replaces the maximum box,
// which is disabled.
void ShowQuadVariant(OptionsContext& context) {
    auto& c = context.controls();
    const bool bcm = c.Index("RadioGroupQuad") == 2;
    c.SetEnabled("CheckBoxQuadMax", !bcm);
    c.SetVisible("Labelbcmblock", bcm);
    c.SetVisible("ComboBoxBCMSolid", bcm);
}

// Index 2 is "zpaq" in the word list of ApplyPaqVariantChoice; the thread list and its label are
// enabled for that variant alone.
void EnablePaqThreads(OptionsContext& context) {
    auto& c = context.controls();
    const bool zpaq = c.Index("RadioGroupPaq") == 2;
    c.SetEnabled("ComboBoxPAQThreads", zpaq);
    c.SetEnabled("LabelPAQThreads", zpaq);
}

// The captions depend on the chosen derivation, so the whole list is replaced. The workload index
// is read before that and set again afterwards, so the same step stays selected whatever replacing
// the items does to the selection.
void SetKdfCaptions(OptionsContext& context) {
    auto& c = context.controls();
    const int kdf = c.Index("ComboBoxKIVKDF");
    const int workload = c.Index("ComboBoxKIVKDFw");
    c.SetItems("ComboBoxKIVKDFw",
               KdfWorkloadCaptions(kdf < 0 ? 0 : kdf, context.Text(890), context.Text(73)));
    c.SetIndex("ComboBoxKIVKDFw", workload);
}

// One setting is shown by three controls. The box argument names the one to read, and its state is
// written to all three, itself included, before the refresh so that they already agree when it
// runs.
void ReadSmartFolder(OptionsContext& context, const char* box) {
    auto& c = context.controls();
    const bool on = c.Checked(box);
    context.settings.RemoveLoneTopFolder = on ? 1 : 0;
    c.SetChecked("CheckBoxSmartFolder", on);
    c.SetChecked("CheckBoxIntDir", on);
    c.SetChecked("pmqnointdir", on);
    context.services.RefreshOptionsControls();
}

// The caption is worked out from the controls and RemoveLoneTopFolder as they are at the time of
// the call, so call this after those have changed.
void SetNamingCaption(OptionsContext& context) {
    context.services.SetMainWindowCaption(GetExtractNamingCaption(context));
}

} // namespace

// Builds one caption for each workload step, and the position in the list is the stored workload
// index. The three tables must therefore keep eight entries each, in matching order. Any kdf other
// than 1 or 2 gets the scrypt captions.
std::vector<std::string> KdfWorkloadCaptions(int kdf, const std::string& defaultText,
                                             const std::string& roundsText) {
    static const char* const kMemory[] = {"64 MB RAM",      "128 MB RAM",     "256 MB RAM",
                                          "512 MB RAM",     "1 GB RAM (p=1)", "1 GB RAM (p=2)",
                                          "1 GB RAM (p=4)", "1 GB RAM (p=8)"};
    static const char* const kRounds[] = {"",     "+200K ", "+500K ", "+1M ",
                                          "+2M ", "+5M ",   "+10M ",  "+25M "};
    static const char* const kScrypt[] = {"64 MB RAM (r=8, p=1)",  "128 MB RAM (r=8, p=1)",
                                          "256 MB RAM (r=8, p=1)", "512 MB RAM (r=8, p=1)",
                                          "1 GB RAM (r=8, p=1)",   "1 GB RAM (r=8, p=2)",
                                          "1 GB RAM (r=8, p=4)",   "1 GB RAM (r=8, p=8)"};
    std::vector<std::string> captions;
    for (int i = 0; i < 8; ++i) {
        // Step 0 uses the default text and never reads the first kRounds entry, which only keeps
        // the others lined up with their index. With roundsText "rounds", step 3 gives "+1M
        // rounds".
        const std::string rounds = i == 0 ? defaultText : kRounds[i] + roundsText;
        // The joining text differs because the round counts bring their own plus sign. With
        // "Default" and "rounds", step 0 gives "64 MB RAM + Default" and step 1 gives "128 MB RAM
        // +200K rounds".
        if (kdf == 1)
            captions.push_back(std::string(kMemory[i]) + (i == 0 ? " + " : " ") + rounds);
        else if (kdf == 2)
            captions.push_back(rounds);
        else
            captions.push_back(kScrypt[i]);
    }
    return captions;
}

void ReadOptionControl(OptionsContext& context, const std::string& name) {
    auto& c = context.controls();
    Settings& s = context.settings;
    // The table comes first and returns, so a branch below for a name that is also in the table
    // would never run. Extra work for such a control goes into its handler, as
    // InstallOptionHandlers does for CheckBoxEnumd.
    if (const StoredOption* entry = FindStoredOption(name)) {
        Store(s, entry->option, c.Get(name));
        if (entry->refreshAfter) context.services.RefreshOptionsControls();
        return;
    }
    if (name == "CheckBoxMailAdd") {
        ReadCheckBoxMailAdd(context);
    } else if (name == "CheckBoxDeleteInputAdd") {
        ReadDeleteInput(context, "CheckBoxDeleteInputAdd", "cbDeleteInputModeAdd",
                        &Settings::DeleteAfterArchiving);
    } else if (name == "CheckBoxDeleteInputExt") {
        ReadDeleteInput(context, "CheckBoxDeleteInputExt", "cbDeleteInputModeExt",
                        &Settings::DeleteAfterExtraction);
    } else if (name == "cbDeleteInputModeAdd") {
        ReadDeleteMode(context, "cbDeleteInputModeAdd", "cbDeleteInputModeExt");
    } else if (name == "cbDeleteInputModeExt") {
        ReadDeleteMode(context, "cbDeleteInputModeExt", "cbDeleteInputModeAdd");
    } else if (name == "CheckBoxsni" || name == "CheckBoxsniExt") {
        // One setting, two boxes: either may be the one that changed, so the name picks which to
        // read and the other becomes the twin.
        s.StoreNtSecurity = c.Checked(name) ? 1 : 0;
        SetTwin(context, name == "CheckBoxsni" ? "CheckBoxsniExt" : "CheckBoxsni", c.Checked(name));
    } else if (name == "CheckBoxsns" || name == "CheckBoxsnsExt") {
        s.StoreAltStreams = c.Checked(name) ? 1 : 0;
        SetTwin(context, name == "CheckBoxsns" ? "CheckBoxsnsExt" : "CheckBoxsns", c.Checked(name));
    } else if (name == "ComboBox7zThreads") {
        // A method without threads disables the list; the stored choice waits for the next one.
        if (c.Enabled(name)) StoreIndex8(s.SevenZipThreadsOption, c.Index(name));
    } else if (name == "ComboBoxARCLevel") {
        // Stored before the levels are filled, so the service finds the new level in Settings. No
        // selection keeps the old level.
        StoreIndex8(s.ArcLevel, c.Index(name));
        context.services.FillLevels("ARC");
    } else if (name == "CheckBoxARCsfx") {
        // Stores nothing; it only shows or hides the list of modules.
        c.SetVisible("ComboBoxArcSfx", c.Checked(name));
    } else if (name == "cbRARlastmodtime") {
        // No selection counts as the first item here, as in Store, whereas ComboBoxARCLevel keeps
        // its old value.
        StoreIndex8(s.RarTimeFromNewest, c.Index(name) < 0 ? 0 : c.Index(name));
    } else if (name == "ComboBoxOverwrite") {
        StoreIndex8(s.SevenZipOverwritePolicy, c.Index(name));
        SetNamingCaption(context);
        context.services.RefreshOptionsControls();
    } else if (name == "CheckBoxFolder") {
        // The caption and the refresh follow the store so that both work from the new state; the
        // menu captions get the box's state directly.
        s.ExtractToNewFolder = c.Checked(name) ? 1 : 0;
        SetNamingCaption(context);
        context.services.RefreshOptionsControls();
        context.services.SetExtractMenuCaptions(c.Checked(name));
    } else if (name == "CheckBoxrelative") {
        ReadCheckBoxrelative(context);
    } else if (name == "CheckBoxSmartFolder" || name == "CheckBoxIntDir") {
        ReadSmartFolder(context, name.c_str());
    }
}

void ApplyFormatChoice(OptionsContext& context) {
    auto& c = context.controls();
    // The interface is switched by the item's text, while the setting remembers the item's index,
    // so reordering the list changes what a remembered number means.
    context.services.SetArchiveFormatUI(c.ItemText("cbType"));
    // A one-shot run not started for the archive page does not remember its format.
    if (context.interactiveRun || context.options.ArchivePageFromShell)
        StoreIndex8(context.settings.LastArchiveFormat, c.Index("cbType"));
}

// Choice 0 or no selection means a single file, and choice 1 is the one that uses a size and unit
// of the user's own. Mailing is offered for a single file only.
void ApplySplitChoice(OptionsContext& context) {
    auto& c = context.controls();
    const int choice = c.Index("cbSplit");
    const bool single = choice <= 0;
    c.SetEnabled("CheckBoxMailAdd", single);
    if (!single) {
        // Disabling alone would leave an earlier tick in force, so the box is cleared as well and
        // its dependent keep box hidden.
        c.SetChecked("CheckBoxMailAdd", false);
        c.SetVisible("CheckBoxMailKeep", false);
    }
    context.services.UpdateSplitIcon();
    c.SetVisible("SpinEditSplit", choice == 1);
    c.SetVisible("ComboBoxSplit", choice == 1);
    // No selection is stored as 0, in line with its treatment as a single file above.
    StoreIndex8(context.settings.SpanningMode, choice < 0 ? 0 : choice);
    // Size and unit are stored for every choice, even while their controls are hidden. A missing
    // unit selection keeps the stored unit.
    context.settings.SpanningSize = static_cast<int32_t>(c.Value("SpinEditSplit"));
    StoreIndex8(context.settings.SpanningUnit, c.Index("ComboBoxSplit"));
}

void ApplySevenZipMethodChoice(OptionsContext& context) {
    // While the flag is set, a change of the method list must not count as a choice: leaving here
    // keeps it from overwriting the stored method or starting another fill.
    if (context.options.SevenZipOptionsFilling) return;
    auto& c = context.controls();
    const std::string method = c.ItemText("ComboBox7zMethod");
    // The current method is kept for every format, but only 7Z, its self-extracting form and ZIP
    // have a stored method, each family its own. Other formats leave both stored methods alone.
    context.options.SevenZipMethodWord = method;
    const std::string format = c.ItemText("cbType");
    // The list speaks the chosen language: the self-extracting item is that language's text.
    if (format == "7Z" || format == context.Text(format_text::kSelfExtracting) + " 7Z")
        context.settings.SevenZipMethod = method;
    else if (format == "ZIP")
        context.settings.ZipMethod = method;
    context.services.FillSevenZipOptions(context.options.FormatWord, method,
                                         c.ItemText("ComboBox7zLevel"));
    context.services.UpdateTaskSummaryCaption(format);
}

// ZIP and 7z keep separate ciphers, picked by the current FormatWord; other formats store nothing.
// No selection leaves either setting unchanged, through StoreIndex8 for ZIP and through the
// explicit test for 7z.
void ApplyArchiveCipherChoice(OptionsContext& context) {
    auto& c = context.controls();
    context.services.UpdateTaskSummaryCaption(c.ItemText("cbType"));
    const int index = c.Index("ComboBox7zalgo");
    if (context.options.FormatWord == "zip")
        StoreIndex8(context.settings.ZipCipher, index);
    else if (context.options.FormatWord == "7z" && index >= 0)
        context.settings.SevenZipCipher = index;
}

void ApplyQuadVariantChoice(OptionsContext& context) {
    static const char* const kWords[] = {"quad", "balz", "bcm"};
    const int variant = context.controls().Index("RadioGroupQuad");
    // The radio index selects the word, 0 for "quad" up to 2 for "bcm". The bounds test guards the
    // array, and without a selection FormatWord keeps its old value.
    if (variant >= 0 && variant < 3) context.options.FormatWord = kWords[variant];
    ShowQuadVariant(context);
    context.services.UpdateTaskSummaryCaption("QUAD/BALZ/BCM");
}

// The format word is set first so that the services called afterwards, including those that make
// the file name, run with the new variant in place. No selection changes neither the word nor
// PaqFamily.
void ApplyPaqVariantChoice(OptionsContext& context) {
    static const char* const kWords[] = {"lpaq8", "paq8o", "zpaq"};
    auto& c = context.controls();
    const int variant = c.Index("RadioGroupPaq");
    if (variant >= 0 && variant < 3) context.options.FormatWord = kWords[variant];
    if (variant == 0) context.services.SyncConvertOptions();
    EnablePaqThreads(context);
    StoreIndex8(context.settings.PaqFamily, variant);
    const std::string name = context.services.DefaultArchiveFileName(c.ItemText("cbType"));
    // Path and name are joined as they are; no separator is added here.
    c.SetText("EditAddName", c.Text("EditAddFilepath") + context.services.ComposeArchiveName(name));
    context.services.UpdateTaskSummaryCaption("*PAQ");
}

// The self-extracting caption starts with the chosen language's text, so it has to be composed at
// run time, while plain "ARC" is the same in each language.
void ApplyArcFunctionChoice(OptionsContext& context) {
    const bool sfx = context.controls().Checked("CheckBoxARCsfx");
    context.services.UpdateTaskSummaryCaption(
        sfx ? context.Text(format_text::kSelfExtracting) + " ARC" : std::string("ARC"));
}

// Without a selection the stored type stays, although the captions then fall back to the scrypt
// ones.
void ApplyKdfChoice(OptionsContext& context) {
    StoreIndex8(context.settings.KivKdfType, context.controls().Index("ComboBoxKIVKDF"));
    SetKdfCaptions(context);
}

// The setting follows the tick even when the box is disabled, but the working folder label needs
// the box both ticked and enabled. In the other cases a pending two-step extraction is dropped, so
// none is left over from an earlier choice.
void ReadCheckBoxrelative(OptionsContext& context) {
    auto& c = context.controls();
    const bool on = c.Checked("CheckBoxrelative");
    context.settings.TwoStepExtraction = on ? 1 : 0;
    if (on && c.Enabled("CheckBoxrelative")) {
        c.SetEnabled("Labelsetwork", true);
    } else {
        context.services.ClearPendingTwoStepExtraction();
        c.SetEnabled("Labelsetwork", false);
    }
    SetNamingCaption(context);
}

// The new-folder box outranks the two-step box, and the overwrite policy's item text is used only
// when neither is ticked. Within the new-folder case the text depends on the stored
// RemoveLoneTopFolder, not on its controls.
std::string GetExtractNamingCaption(OptionsContext& context) {
    auto& c = context.controls();
    if (c.Checked("CheckBoxFolder"))
        return context.settings.RemoveLoneTopFolder == 1 ? context.Text(399) : context.Text(951);
    if (!c.Checked("CheckBoxrelative")) return c.ItemText("ComboBoxOverwrite");
    return context.Text(936);
}

void InstallOptionHandlers(OptionControls& controls, std::function<OptionsContext()> make) {
    // Each handler holds its own copy of make, because it runs long after this function has
    // returned and its locals are gone.
    auto run = [make](void (*routine)(OptionsContext&)) {
        return [make, routine] {
            OptionsContext context = make();
            routine(context);
        };
    };
    controls.SetHandler("cbType", run(ApplyFormatChoice));
    controls.SetHandler("cbSplit", run(ApplySplitChoice));
    controls.SetHandler("ComboBox7zMethod", run(ApplySevenZipMethodChoice));
    controls.SetHandler("ComboBox7zalgo", run(ApplyArchiveCipherChoice));
    controls.SetHandler("RadioGroupQuad", run(ApplyQuadVariantChoice));
    controls.SetHandler("RadioGroupPaq", run(ApplyPaqVariantChoice));
    controls.SetHandler("ComboBoxARCFun", run(ApplyArcFunctionChoice));
    controls.SetHandler("ComboBoxKIVKDF", run(ApplyKdfChoice));
    controls.SetHandler("EditAddName", run(EditAddNameChange));

    auto reader = [make](const std::string& name) {
        // The name is captured by value as a string, so the handler does not depend on the
        // caller's loop variable.
        return [make, name] {
            OptionsContext context = make();
            ReadOptionControl(context, name);
        };
    };
    for (const StoredOption& entry : StoredOptions())
        controls.SetHandler(entry.control, reader(entry.control));
    // These names mirror the branches of ReadOptionControl. A new branch there needs its name here
    // too, or no event will reach it.
    for (const char* name :
         {"CheckBoxMailAdd", "CheckBoxDeleteInputAdd", "CheckBoxDeleteInputExt",
          "cbDeleteInputModeAdd", "cbDeleteInputModeExt", "CheckBoxsni", "CheckBoxsniExt",
          "CheckBoxsns", "CheckBoxsnsExt", "ComboBox7zThreads", "ComboBoxARCLevel",
          "CheckBoxARCsfx", "cbRARlastmodtime", "ComboBoxOverwrite", "CheckBoxFolder",
          "CheckBoxrelative", "CheckBoxSmartFolder", "CheckBoxIntDir"})
        controls.SetHandler(name, reader(name));

    // The program's own engine can be declined (and the custom extractor then set) only while
    // unsupported types are extracted.
    controls.SetHandler("CheckBoxExtUnsupported", [make] {
        OptionsContext context = make();
        // The reader runs first because the line below tests the setting it has just stored.
        ReadOptionControl(context, "CheckBoxExtUnsupported");
        context.controls().SetEnabled("CheckBoxExtUnsupportedTessaro",
                                      context.settings.ExtractUnsupportedTypes == 1);
    });

    // Readers whose summary caption follows the choice.
    for (const char* name : {"ComboBoxARCalgo", "ComboBoxKIVStream"})
        controls.SetHandler(name, [make, name = std::string(name)] {
            OptionsContext context = make();
            ReadOptionControl(context, name);
            context.services.UpdateTaskSummaryCaption(context.controls().ItemText("cbType"));
        });
    // Handlers whose work belongs to other features.
    auto service = [make](void (OptionsServices::*call)()) {
        return [make, call] {
            OptionsContext context = make();
            (context.services.*call)();
        };
    };
    controls.SetHandler("ComboBox7zLevel", service(&OptionsServices::StoreLevelForFormat));
    controls.SetHandler("cbAdvfAdd", service(&OptionsServices::cbAdvfAddClick));
    controls.SetHandler("cbAdvfExt", service(&OptionsServices::cbAdvfExtClick));
    controls.SetHandler("cbRAR", service(&OptionsServices::cbRARClick));
    controls.SetHandler("cbRAR5", service(&OptionsServices::cbRAR5Click));
    controls.SetHandler("CheckBoxEnumd", [make] {
        OptionsContext context = make();
        // The table's reader stores the option before the service is told of the click.
        ReadOptionControl(context, "CheckBoxEnumd");
        context.services.CheckBoxEnumdClick();
    });
    for (const char* zpaq :
         {"CheckBoxzpaqall", "CheckBoxzpaqabsolute", "CheckBoxzpaqforce", "CheckBoxzpaqfull"})
        controls.SetHandler(zpaq, [make, name = std::string(zpaq)] {
            OptionsContext context = make();
            context.services.ZpaqCheckBoxClick(name);
        });
    // The three action lists show one value.
    for (const char* name : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"})
        controls.SetHandler(name, [make, name = std::string(name)] {
            OptionsContext context = make();
            auto& c = context.controls();
            // Read once before the loop, which also writes to the list that changed. Nothing is
            // stored in Settings here.
            const int index = c.Index(name);
            for (const char* list : {"cbAct", "ComboBox7zFun", "ComboBoxArchiveActUpdate"})
                c.SetIndex(list, index);
        });
}

void LoadOptionControlsFromSettings(OptionsContext& context) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    OptionControls quiet; // the loaded values go in without running handlers
    // Changes a copy of the control and collects it in quiet, so items, bounds and other state are
    // carried over and only the loaded value differs. Names the pages do not have are skipped.
    auto put = [&](const std::string& name, auto&& change) {
        OptionControl control = c.Get(name);
        if (!c.Has(name)) return;
        change(control);
        quiet.Add(name, control);
    };
    for (const StoredOption& entry : StoredOptions())
        put(entry.control, [&](OptionControl& control) { Load(control, s, entry.option); });
    // Follows the same rule as Load: a value without a matching item shows as no selection. It
    // serves the settings that have no row in the table.
    auto index = [&](const char* name, int64_t value) {
        put(name, [&](OptionControl& control) {
            control.index = value >= 0 && value < static_cast<int64_t>(control.items.size())
                                ? static_cast<int>(value)
                                : -1;
        });
    };
    auto check = [&](const char* name, int64_t value) {
        put(name, [&](OptionControl& control) { control.checked = value != 0; });
    };
    index("cbSplit", s.SpanningMode);
    check("CheckBoxDeleteInputAdd", s.DeleteAfterArchiving);
    check("CheckBoxDeleteInputExt", s.DeleteAfterExtraction);
    index("cbDeleteInputModeAdd", s.DeletionMode);
    index("cbDeleteInputModeExt", s.DeletionMode);
    check("CheckBoxsni", s.StoreNtSecurity);
    check("CheckBoxsniExt", s.StoreNtSecurity);
    check("CheckBoxsns", s.StoreAltStreams);
    check("CheckBoxsnsExt", s.StoreAltStreams);
    index("ComboBox7zLevel", s.SevenZipLevel);
    index("ComboBox7zDictionary", s.SevenZipDictionary);
    index("ComboBox7zWord", s.SevenZipWordSize);
    index("ComboBox7zPasses", s.SevenZipPasses);
    index("ComboBox7zSolid", s.SevenZipSolidMode);
    // One stored action fills all three lists, matching the handler that keeps them equal.
    index("ComboBox7zFun", s.ArchiveCreationAction);
    index("cbAct", s.ArchiveCreationAction);
    index("ComboBoxArchiveActUpdate", s.ArchiveCreationAction);
    index("ComboBox7zThreads", s.SevenZipThreadsOption);
    index("ComboBoxARCLevel", s.ArcLevel);
    index("RadioGroupPaq", s.PaqFamily);
    index("ComboBoxKIVKDF", s.KivKdfType);
    index("cbRARlastmodtime", s.RarTimeFromNewest);
    check("cbRAR", s.RarAsCustom);
    check("cbRAR5", s.RarFormat5);
    index("ComboBoxOverwrite", s.SevenZipOverwritePolicy);
    check("CheckBoxFolder", s.ExtractToNewFolder);
    check("CheckBoxrelative", s.TwoStepExtraction);
    // Elements 1 to 3 belong to these boxes in this order; element 0 has no control here.
    check("CheckBoxzpaqall", s.ZpaqExtractOption[1]);
    check("CheckBoxzpaqabsolute", s.ZpaqExtractOption[2]);
    check("CheckBoxzpaqforce", s.ZpaqExtractOption[3]);
    check("CheckBoxzpaqfull", s.ZpaqFullPaths);
    check("CheckBoxSmartFolder", s.RemoveLoneTopFolder);
    check("CheckBoxIntDir", s.RemoveLoneTopFolder);
    check("pmqnointdir", s.RemoveLoneTopFolder);

    // The loaded values go in announced but without running any handler.
    for (const std::string& name : quiet.Names())
        c.SetQuietly(name, quiet.Get(name));

    // The controls that follow them.
    c.SetVisible("CheckBoxMailKeep", c.Checked("CheckBoxMailAdd"));
    // SetQuietly runs no handlers, so the effects they would have had on other controls are
    // repeated from here on. A new dependency in a reader must be added here as well.
    c.SetVisible("cbDeleteInputModeAdd", c.Checked("CheckBoxDeleteInputAdd"));
    c.SetVisible("cbDeleteInputModeExt", c.Checked("CheckBoxDeleteInputExt"));
    c.SetVisible("ComboBoxArcSfx", c.Checked("CheckBoxARCsfx"));
    const int split = c.Index("cbSplit");
    c.SetVisible("SpinEditSplit", split == 1);
    c.SetVisible("ComboBoxSplit", split == 1);
    // The same limit as in ApplySplitChoice, but loading does not clear the mail box.
    c.SetEnabled("CheckBoxMailAdd", split <= 0);
    c.SetEnabled("Labelsetwork", c.Checked("CheckBoxrelative") && c.Enabled("CheckBoxrelative"));
    ShowQuadVariant(context);
    EnablePaqThreads(context);
    // Has to follow the loading of ComboBoxKIVKDF, which decides the captions, and of the workload
    // index, which it carries over to the new items.
    SetKdfCaptions(context);
}
