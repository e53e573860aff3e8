/*
 * Sets up the archive page for a chosen format and keeps what depends on it in step: panels,
 * lists, levels, output name, caption and hint. SetArchiveFormatUI leads: CommonStart resets
 * shared controls, the kSetups row gives panel, word and back end, RunSection applies the format's
 * own rules, and CommonEnd derives name, levels and caption from the result. The steps talk
 * through the controls and through FormatWord and backendKey in the context, so a step that reads
 * them must come after the one that sets them. Typed names, level changes and new folders enter
 * through functions further down.
 */
#include "options/FormatChoice.h"

#include "options/FormatTexts.h"
#include "options/JobListOps.h"
#include "options/OptionReaders.h"
#include "options/SevenZipLists.h"
#include "options/TaskMenuRules.h"
#include "platform/Environment.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/RecentSlots.h"
#include "util/SmallHelpers.h"

#include <algorithm>
#include <cctype>

using namespace format_text;

namespace {

// The self-extracting forms are formats of their own: they share panel and word with 7Z and ARC
// but have other captions and other rules for keyfiles.
enum class Format {
    None,
    SevenZip,
    Arc,
    Brotli,
    Bzip2,
    Custom,
    Gzip,
    Kiv,
    Quad,
    SfxSevenZip,
    SfxArc,
    Split,
    Tar,
    Upx,
    Wim,
    Xz,
    Zip,
    Zstd,
    Paq
};

// What every format sets before its own steps: its panel, its words and its description.
struct FormatSetup {
    Format format;
    const char* panel;
    const char* word; // FormatWord; PAQ and QUAD set theirs by variant
    // Becomes backendKey, by which FillLevels picks the level list; the formats that use Panel7z
    // share "7Z".
    const char* backend;
    // A text number for context.Text, not the text itself.
    int description;
};

// Rows are found by format, so their order is free. A format without a row gets no panel and no
// section, as SetArchiveFormatUI skips both when SetupOf returns null.
const FormatSetup kSetups[] = {
    {Format::SevenZip, "Panel7z", "7z", "7Z", kSevenZipDescription},
    {Format::Arc, "PanelARC", "arc", "ARC", kArcDescription},
    {Format::Bzip2, "Panel7z", "bz2", "7Z", kBzip2Description},
    {Format::Custom, "PanelCustom", "", "CUSTOM", kCustomDescription},
    {Format::Gzip, "Panel7z", "gz", "7Z", kGzipDescription},
    {Format::Wim, "Panel7z", "wim", "7Z", kWimDescription},
    {Format::Xz, "Panel7z", "xz", "7Z", kXzDescription},
    {Format::Paq, "PanelPAQ", "", "PAQ", kPaqDescription},
    {Format::Kiv, "PanelKIV", "", "KIV", kKivDescription},
    {Format::Quad, "PanelQuad", "", "QUAD", kQuadDescription},
    {Format::Brotli, "PanelBrotli", "br", "BROTLI", kBrotliDescription},
    {Format::Zstd, "PanelZstd", "zst", "ZSTD", kZstdDescription},
    {Format::SfxSevenZip, "Panel7z", "7z", "7Z", kSevenZipDescription},
    {Format::SfxArc, "PanelARC", "arc", "ARC", kArcDescription},
    {Format::Split, "PanelKIV", "", "RFS", kSplitDescription},
    {Format::Tar, "Panel7z", "tar", "7Z", kTarDescription},
    {Format::Upx, "PanelUPX", "upx", "UPX", kUpxDescription},
    {Format::Zip, "Panel7z", "zip", "7Z", kZipDescription},
};

// Has to name every panel used in kSetups: CommonStart hides the panels by this list, and one left
// out would stay on screen after a change of format.
const char* const kPanels[] = {"Panel7z",   "PanelARC",    "PanelCustom", "PanelPAQ", "PanelKIV",
                               "PanelQuad", "PanelBrotli", "PanelZstd",   "PanelUPX"};

// Turns the text of the type list into a format. Fixed names are compared first; the custom,
// self-extracting and split entries are built from looked-up texts and so cannot stand in the
// static table. Unknown text gives Format::None.
Format FormatOf(const OptionsContext& context, const std::string& text) {
    static const std::pair<const char*, Format> fixed[] = {{"7Z", Format::SevenZip},
                                                           {"ARC", Format::Arc},
                                                           {"Brotli", Format::Brotli},
                                                           {"BZip2", Format::Bzip2},
                                                           {"GZip", Format::Gzip},
                                                           {"KIV", Format::Kiv},
                                                           {"QUAD/BALZ/BCM", Format::Quad},
                                                           {"TAR", Format::Tar},
                                                           {"UPX", Format::Upx},
                                                           {"WIM", Format::Wim},
                                                           {"XZ", Format::Xz},
                                                           {"ZIP", Format::Zip},
                                                           {"Zstd", Format::Zstd},
                                                           {"*PAQ", Format::Paq}};
    for (const auto& [name, format] : fixed)
        if (text == name) return format;
    const std::string custom = context.Text(kCustom);
    // Both spellings mean the same format; whether RAR is used is decided by RarMode, not by the
    // name.
    if (text == custom || text == custom + "/RAR") return Format::Custom;
    const std::string sfx = context.Text(kSelfExtracting);
    if (text == sfx + " 7Z") return Format::SfxSevenZip;
    if (text == sfx + " ARC") return Format::SfxArc;
    if (text == context.Text(kSplit)) return Format::Split;
    return Format::None;
}

const FormatSetup* SetupOf(Format format) {
    for (const FormatSetup& setup : kSetups)
        if (setup.format == format) return &setup;
    return nullptr;
}

bool RarMode(OptionsContext& context) {
    return context.rarAvailable && context.controls().Checked("cbRAR");
}

// For formats that cannot be written in volumes. The index is set before UpdateSplitIcon, which
// reads it from cbSplit.
void NoVolumes(OptionsContext& context) {
    auto& c = context.controls();
    c.SetIndex("cbSplit", 0);
    UpdateSplitIcon(context);
    c.SetEnabled("cbSplit", false);
    c.SetVisible("SpinEditSplit", false);
    c.SetVisible("ComboBoxSplit", false);
}

void MailByVolumes(OptionsContext& context) {
    auto& c = context.controls();
    // Mailing is offered only for an undivided archive: index 0, or -1 when nothing is selected.
    c.SetEnabled("CheckBoxMailAdd", c.Index("cbSplit") <= 0);
}

void ActionOff(OptionsContext& context) {
    auto& c = context.controls();
    // Disabling is enough here, since CommonEnd unticks the mail box when it finds it disabled.
    c.SetEnabled("CheckBoxMailAdd", false);
    c.SetEnabled("cbAct", false);
}

void TarBeforeOff(OptionsContext& context) {
    auto& c = context.controls();
    // The box stays available and only loses its tick; a format that cannot use it must disable it
    // after this call.
    c.SetEnabled("CheckBoxTarBefore", true);
    c.SetChecked("CheckBoxTarBefore", false);
}

void SelectLevelItem(OptionsContext& context, int textNumber) {
    auto& c = context.controls();
    // Looked up by text because the position differs: in the level names of LoadSevenZipLevelText,
    // Normal is number 3 for 7z and zip, whose names begin with Store, and number 2 for xz, bz2
    // and gz.
    c.SetIndex("ComboBox7zLevel", c.IndexOf("ComboBox7zLevel", context.Text(textNumber)));
}

void FamilyFill(OptionsContext& context) {
    OptionsState& o = context.options;
    // Comes first because the fill below is given SevenZipLevelText. Normal is a starting choice;
    // CommonEnd puts the stored level in its place through SelectStoredSevenZipLevel.
    LoadSevenZipLevelText(context);
    FillSevenZipOptions(context, o.FormatWord, o.SevenZipMethodWord, o.SevenZipLevelText);
    SelectLevelItem(context, kNormal);
    context.controls().SetEnabled("ComboBox7zLevel", true);
}

void StoreOnlyFill(OptionsContext& context) {
    OptionsState& o = context.options;
    o.SevenZipMethodWord.clear();
    // TAR and WIM have no stored level, so the Store item selected here is still selected after
    // CommonEnd.
    o.SevenZipLevelText = context.Text(kStore);
    FillSevenZipOptions(context, o.FormatWord, o.SevenZipMethodWord, o.SevenZipLevelText);
    SelectLevelItem(context, kStore);
    context.controls().SetEnabled("ComboBox7zLevel", false);
}

// 7Z and ZIP take their remembered method unless the current one was filled for this format.
void RememberedMethod(OptionsContext& context, const std::string& word) {
    OptionsState& o = context.options;
    // Coming from GZip the method word is "Deflate", filled for another format; the test then
    // takes the remembered method of 7Z or ZIP instead of carrying that word over.
    if (o.SevenZipMethodWord.empty() || o.LastFilledFormat != word)
        o.SevenZipMethodWord =
            word == "7z" ? context.settings.SevenZipMethod : context.settings.ZipMethod;
    o.SevenZipMethodWord = UsableSevenZipMethod(o, word, o.SevenZipMethodWord);
}

void ArcValues(OptionsContext& context) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    c.SetIndex("ComboBoxARCLevel", s.ArcLevel);
    c.SetIndex("ComboBoxArcSolid", s.ArcSolidMode);
    c.SetChecked("CheckBoxARCrr", s.ArcRecoveryRecords == 1);
    c.SetChecked("CheckBoxARCabs", s.ArcAbsolutePaths == 1);
    c.SetIndex("ComboBoxARCalgo", s.ArcCipher);
}

// An index the list does not have leaves its selection.
void SelectStored(OptionControls& c, const char* name, int index) {
    if (index >= 0 && index < static_cast<int>(c.Get(name).items.size())) c.SetIndex(name, index);
}

void CommonStart(OptionsContext& context) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    // Undoes what the previous format may have switched off, so a section needs to state only its
    // own exceptions.
    c.SetEnabled("cbSplit", true);
    for (const char* panel : kPanels)
        c.SetVisible(panel, false);
    c.SetEnabled("cbAdvfAdd", false);
    c.SetChecked("CheckBox7zSFX", false);
    // Cleared for all formats; the two self-extracting sections set it again.
    context.options.SelfExtractingFormat = false;
    // The saved volume settings return here even after a format that forced index 0. They go in
    // before ApplySplitChoice, and sections without volumes call NoVolumes afterwards.
    c.SetIndex("cbSplit", s.SpanningMode);
    c.SetValue("SpinEditSplit", s.SpanningSize);
    c.SetIndex("ComboBoxSplit", s.SpanningUnit);
    ApplySplitChoice(context);
    for (const char* name : {"CheckBoxSeparate", "CheckBoxSameArc", "CheckBoxDeleteInputAdd",
                             "cbDeleteInputModeAdd", "cbAct"})
        c.SetEnabled(name, true);
}

// Serves 7Z, its self-extracting form and ZIP. FormatWord is already set from kSetups, "7z" for
// the first two and "zip" for ZIP, and it selects the stored level and the option lists.
void SevenZipSection(OptionsContext& context, Format format) {
    auto& c = context.controls();
    c.SetEnabled("cbAdvfAdd", true);
    RememberedMethod(context, format == Format::Zip ? "zip" : "7z");
    LoadSevenZipLevelText(context);
    FillSevenZipOptions(context, context.options.FormatWord, context.options.SevenZipMethodWord,
                        context.options.SevenZipLevelText);
    if (format == Format::SfxSevenZip) {
        context.options.SelfExtractingFormat = true;
        c.SetChecked("CheckBox7zSFX", true);
    }
    // Only a starting choice, as in FamilyFill: CommonEnd replaces it with the stored index.
    SelectLevelItem(context, kNormal);
    c.SetEnabled("ComboBox7zLevel", true);
    TarBeforeOff(context);
    c.SetEnabled("CheckBoxConvert", true);
    MailByVolumes(context);
}

// For formats that pack one stream with one fixed method. Several inputs or a folder must become a
// TAR first, which SyncConvertOptions arranges.
void SingleStreamSection(OptionsContext& context, const char* method) {
    auto& c = context.controls();
    c.SetEnabled("cbAdvfAdd", true);
    context.options.SevenZipMethodWord = method;
    FamilyFill(context);
    c.SetEnabled("CheckBoxTarBefore", true);
    SyncConvertOptions(context);
    MailByVolumes(context);
}

void StoreOnlySection(OptionsContext& context, bool tar) {
    auto& c = context.controls();
    c.SetEnabled("cbAdvfAdd", true);
    StoreOnlyFill(context);
    TarBeforeOff(context);
    // Must follow TarBeforeOff, which enables the box: a TAR has no use for a TAR made before it.
    if (tar) c.SetEnabled("CheckBoxTarBefore", false);
    c.SetEnabled("CheckBoxConvert", true);
    MailByVolumes(context);
}

void ArcSection(OptionsContext& context, bool sfx) {
    auto& c = context.controls();
    c.SetEnabled("cbAdvfAdd", true);
    // Resets the volume choice that CommonStart has just brought back from the settings.
    NoVolumes(context);
    ArcValues(context);
    TarBeforeOff(context);
    c.SetEnabled("CheckBoxConvert", true);
    if (sfx) context.options.SelfExtractingFormat = true;
    // Set in both directions, because CommonStart clears the tick of the 7Z box but not this one;
    // ComposeArchiveName would otherwise give a plain ARC archive the ending ".exe".
    c.SetChecked("CheckBoxARCsfx", sfx);
    c.SetVisible("ComboBoxArcSfx", sfx);
    ActionOff(context);
}

// One format with two faces: RAR with its own panel when RarMode holds, otherwise a command line
// typed by the user.
void CustomSection(OptionsContext& context) {
    auto& c = context.controls();
    // The kSetups word is empty for this format, so it is set here; the file name takes its ending
    // from EditExtensionCustom instead.
    context.options.FormatWord = context.Text(kCustom);
    c.SetEnabled("CheckBoxConvert", true);
    if (RarMode(context)) {
        c.SetVisible("CompressionCustom", false);
        c.SetVisible("PanelRar", true);
        c.SetText("EditExtensionCustom", "rar");
        c.SetText("EditOPcustom", "");
        c.SetEnabled("cbSplit", true);
        c.SetEnabled("cbLevel", true);
        SelectStored(c, "cbLevel", context.settings.RarLevel);
        for (const char* name : {"CheckBoxMailAdd", "cbAct", "CheckBoxSameArc", "CheckBoxSeparate"})
            c.SetEnabled(name, true);
        context.services.cbRAR5Click();
        // Replaces the description that SetArchiveFormatUI stored just before this section.
        context.options.FormatDescription =
            context.Text(kRarDescription) + "\r\n" + context.Text(kAlternateStreams);
        return;
    }
    c.SetVisible("CompressionCustom", true);
    c.SetVisible("PanelRar", false);
    ApplyRecentCustomCommand(context);
    UpdateSplitIcon(context);
    // Unlike NoVolumes, this keeps the index of cbSplit and only makes it unavailable.
    c.SetEnabled("cbSplit", false);
    c.SetVisible("SpinEditSplit", false);
    c.SetVisible("ComboBoxSplit", false);
    c.SetEnabled("cbLevel", false);
    ActionOff(context);
    for (const char* name : {"CheckBoxSameArc", "CheckBoxSeparate"}) {
        // A command gets its inputs as one job here, so both boxes are disabled and unticked; a
        // disabled box that kept its tick would still be read as chosen.
        c.SetEnabled(name, false);
        c.SetChecked(name, false);
    }
}

void PaqSection(OptionsContext& context) {
    static const char* const kWords[] = {"lpaq8", "paq8o", "zpaq"};
    auto& c = context.controls();
    const Settings& s = context.settings;
    NoVolumes(context);
    // The saved family is selected before the variant is read, since the word follows from the
    // list's index: 0 gives "lpaq8", 1 "paq8o", 2 "zpaq".
    SelectStored(c, "RadioGroupPaq", s.PaqFamily);
    const int variant = c.Index("RadioGroupPaq");
    // With no selection the index is -1 and FormatWord keeps its former value.
    if (variant >= 0 && variant < 3) context.options.FormatWord = kWords[variant];
    // Of the three, only lpaq8 is treated as a single-stream format, as in ApplySingleStreamRule.
    if (variant == 0) SyncConvertOptions(context);
    SelectStored(c, "ComboBoxPAQLevel", s.ZpaqLevel);
    SelectStored(c, "ComboBoxPAQThreads", s.ZpaqThreads);
    // After the single-stream rule: LPAQ8 ends with TAR before unchecked.
    TarBeforeOff(context);
    // SyncConvertOptions may have disabled this box for lpaq8, so it is enabled again after it.
    c.SetEnabled("CheckBoxConvert", true);
    ActionOff(context);
}

void KivSection(OptionsContext& context) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    SelectStored(c, "ComboBoxKIVLevel", s.KivLevel);
    SelectStored(c, "ComboBoxKIVStream", s.KivStreamCheck);
    SelectStored(c, "ComboBoxKIVObj", s.KivObjectCheck);
    SelectStored(c, "ComboBoxKIVVol", s.KivVolumeCheck);
    SelectStored(c, "ComboBoxKIVKDFw", s.KivKdfWorkLoad);
    SelectStored(c, "ComboBoxKIVKDF", s.KivKdfType);
    // Follows the two lists above it, so that it finds the stored choice already selected.
    ApplyKdfChoice(context);
    // PanelKIV is shared with file splitting, which swaps these two inner panels; both are set so
    // that the previous format does not show through.
    c.SetVisible("PanelKIVOptions", true);
    c.SetVisible("PanelSplitFile", false);
    TarBeforeOff(context);
    c.SetEnabled("CheckBoxConvert", true);
    ActionOff(context);
}

void QuadSection(OptionsContext& context) {
    static const char* const kWords[] = {"quad", "balz", "bcm"};
    auto& c = context.controls();
    NoVolumes(context);
    // Read from the page as it stands; no saved variant is selected first, unlike in PaqSection.
    const int variant = c.Index("RadioGroupQuad");
    if (variant >= 0 && variant < 3) context.options.FormatWord = kWords[variant];
    const bool bcm = variant == 2;
    // bcm has a block size list in place of the Max box: the box is disabled and the list shown
    // for variant 2, and the reverse for quad and balz.
    c.SetEnabled("CheckBoxQuadMax", !bcm);
    c.SetVisible("Labelbcmblock", bcm);
    c.SetVisible("ComboBoxBCMSolid", bcm);
    c.SetChecked("CheckBoxQuadMax", context.settings.QuadLevel != 0);
    c.SetEnabled("CheckBoxTarBefore", true);
    SyncConvertOptions(context);
    ActionOff(context);
}

void StreamSection(OptionsContext& context, uint8_t level) {
    auto& c = context.controls();
    NoVolumes(context);
    // FillLevels, called from CommonEnd, later empties cbLevel, puts in the items of this format
    // and selects the stored index again.
    SelectStored(c, "cbLevel", level);
    c.SetEnabled("CheckBoxTarBefore", true);
    SyncConvertOptions(context);
    ActionOff(context);
}

// A folder cannot be split as it is: separate archives give way to "TAR before", and the folder's
// TAR is split, as the refusal of a folder says it would be.
void TarFoldersBeforeSplit(OptionsContext& context, int64_t folderCount) {
    if (folderCount == 0) return;
    // Must be unticked first: SyncConvertOptions returns at once while the box is enabled and
    // ticked, and the TAR would never be switched on.
    context.controls().SetChecked("CheckBoxSeparate", false);
    context.services.UpdateSeparateArchiveControls();
    SyncConvertOptions(context, folderCount);
}

void SplitSection(OptionsContext& context) {
    auto& c = context.controls();
    // Splitting a file takes only the integrity check of the Kiv panel.
    c.SetVisible("PanelKIVOptions", false);
    c.SetVisible("PanelSplitFile", true);
    SelectStored(c, "ComboBoxSplitAlgo", context.settings.SplitCheckAlgorithm);
    c.SetEnabled("CheckBoxTarBefore", true);
    // Files are split one by one, so separate output is the normal case here; folders turn it back
    // further down.
    c.SetChecked("CheckBoxSeparate", true);
    context.services.UpdateSeparateArchiveControls();
    // Splitting needs a volume size, so index 0, no volumes, is not kept even when the settings
    // hold it.
    c.SetIndex("cbSplit", 1);
    ApplySplitChoice(context);
    // Comes after the tick above, which it takes back when the job list holds folders. Without job
    // lists the count is 0 and nothing changes.
    TarFoldersBeforeSplit(context, context.jobLists ? context.jobLists->totals.Folders : 0);
    ActionOff(context);
}

// UPX gets the narrowest page: no volumes, no deletion of inputs, and no TAR, separate or convert
// step.
void UpxSection(OptionsContext& context) {
    auto& c = context.controls();
    c.SetEnabled("CheckBoxDeleteInputAdd", false);
    c.SetEnabled("cbDeleteInputModeAdd", false);
    NoVolumes(context);
    SelectStored(c, "ComboBoxUPX", context.settings.UpxLevel);
    for (const char* name :
         {"CheckBoxTarBefore", "CheckBoxSameArc", "CheckBoxSeparate", "CheckBoxConvert"}) {
        c.SetEnabled(name, false);
        c.SetChecked(name, false);
    }
    // The box was unticked in the loop, so both dependent boxes are hidden.
    c.SetVisible("CheckBoxConvertPW", c.Checked("CheckBoxConvert"));
    c.SetVisible("CheckBoxConvertVerbose", c.Checked("CheckBoxConvert"));
    ActionOff(context);
}

void RunSection(OptionsContext& context, Format format) {
    switch (format) {
    case Format::SevenZip:
    case Format::SfxSevenZip:
    case Format::Zip:
        SevenZipSection(context, format);
        break;
    case Format::Bzip2:
        SingleStreamSection(context, "Bzip2");
        break;
    case Format::Gzip:
        SingleStreamSection(context, "Deflate");
        break;
    case Format::Xz:
        SingleStreamSection(context, "LZMA2");
        break;
    case Format::Wim:
        StoreOnlySection(context, false);
        break;
    case Format::Tar:
        StoreOnlySection(context, true);
        break;
    case Format::Arc:
        ArcSection(context, false);
        break;
    case Format::SfxArc:
        ArcSection(context, true);
        break;
    case Format::Custom:
        CustomSection(context);
        break;
    case Format::Paq:
        PaqSection(context);
        break;
    case Format::Kiv:
        KivSection(context);
        break;
    case Format::Quad:
        QuadSection(context);
        break;
    case Format::Brotli:
        StreamSection(context, context.settings.BrotliLevel);
        break;
    case Format::Zstd:
        StreamSection(context, context.settings.ZstdLevel);
        break;
    case Format::Split:
        SplitSection(context);
        break;
    case Format::Upx:
        UpxSection(context);
        break;
    // Not reached from SetArchiveFormatUI, because kSetups has no row for None.
    case Format::None:
        break;
    }
}

// Derives the rest from what the section left. The type is selected before the name is composed,
// the stored level before FillLevels copies it, and the levels are filled before the caption
// quotes them.
void CommonEnd(OptionsContext& context, const std::string& format) {
    auto& c = context.controls();
    OptionsState& o = context.options;
    c.SetVisible("RadioGroup7zSFX", c.Checked("CheckBox7zSFX"));
    // A section that disabled mailing may have left the tick of an earlier format, which would
    // still count when the box is read.
    if (!c.Enabled("CheckBoxMailAdd")) {
        c.SetChecked("CheckBoxMailAdd", false);
        c.SetVisible("CheckBoxMailKeep", false);
    }
    context.services.SetBackendKey(context.backendKey);
    o.RestoreSavedSevenZipIndexes = false;
    const std::vector<std::string>& items = c.Get("cbType").items;
    // When format is not in the list, the current selection stays and the name below is made for
    // that one.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == format) c.SetIndex("cbType", static_cast<int>(i));
    o.CurrentFormatIndex = c.Index("cbType");
    // Puts the saved index over the Normal chosen by the section; FillLevels then takes this index
    // over into cbLevel.
    SelectStoredSevenZipLevel(context);
    const std::string name = DefaultArchiveFileName(context, c.ItemText("cbType"));
    // The folder text is joined as it is, so it has to end with "/".
    c.SetText("EditAddName", c.Text("EditAddFilepath") + ComposeArchiveName(context, name));
    context.services.UpdatePasswordIndicators();
    FillLevels(context, context.backendKey);
    UpdateTaskSummaryCaption(context, format);
}

// Returns the address of the setting so that one lookup serves reading and writing. Words without
// a 7-Zip level, such as "tar", "wim" or "arc", give null, which callers test unless their word is
// known to be listed.
uint8_t* StoredSevenZipLevel(OptionsContext& context, const std::string& word) {
    Settings& s = context.settings;
    if (word == "7z") return &s.SevenZipLevel;
    if (word == "zip") return &s.ZipLevel;
    if (word == "xz") return &s.XzLevel;
    if (word == "bz2") return &s.Bzip2Level;
    if (word == "gz") return &s.GzLevel;
    return nullptr;
}

std::string Lower(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// "/a/b" gives "/a"; both "/a" and a name without a slash give an empty text.
std::string FolderPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

} // namespace

// With unknown text the panels end up hidden, and CommonEnd still runs with the word and back end
// of the format before.
void SetArchiveFormatUI(OptionsContext& context, const std::string& text) {
    CommonStart(context);
    const Format format = FormatOf(context, text);
    if (const FormatSetup* setup = SetupOf(format)) {
        context.controls().SetVisible(setup->panel, true);
        // An empty word in kSetups means that the section sets it, except for KIV and splitting:
        // there it has to become empty, or a former "7z" would make CommonEnd select a 7-Zip
        // level.
        if (setup->word[0] != '\0' || format == Format::Kiv || format == Format::Split)
            context.options.FormatWord = setup->word;
        context.backendKey = setup->backend;
        context.options.FormatDescription = context.Text(setup->description);
        if (format == Format::Wim)
            context.options.FormatDescription += "\r\n" + context.Text(kAlternateStreams);
        // Runs after word and description are set: the fills read the first, and the RAR branch
        // replaces the second.
        RunSection(context, format);
    }
    CommonEnd(context, text);
}

void UpdateSplitIcon(OptionsContext& context) {
    static const char* const kIcons[] = {"",     "",     "floppy", "mail", "mail", "disc", "disc",
                                         "disk", "disc", "disc",   "disc", "disc", "disc", "disc"};
    const int index = context.controls().Index("cbSplit");
    // The table follows the items of cbSplit: index 2 is "floppy", 0 and 1 have no icon. No
    // selection or an index past the table leaves the former icon.
    if (index < 0 || index >= static_cast<int>(std::size(kIcons))) return;
    context.options.SplitIcon = kIcons[index];
    context.services.ShowSplitIcon(context.options.SplitIcon);
}

// Proposes a path for the archive from an input of the job list. name is input and output: when
// there is no list or no row, the caller's text comes back unchanged.
void DefaultArchiveName(OptionsContext& context, std::string& name, const std::string& format,
                        int row) {
    auto& c = context.controls();
    if (!c.Enabled("EditAddName")) {
        name = WithoutShortExtension(context.services.BrowserAddress());
        return;
    }
    if (context.jobLists == nullptr) return;
    const JobList& list = context.jobLists->add;
    const int rows = static_cast<int>(list.DataRowCount());
    if (rows == 0) return;
    // Rows count from 1. A row of 0 asks for the list's current row, and if that is out of range
    // as well the first row is used.
    if (row <= 0 || row > rows) row = list.currentRow;
    if (row <= 0 || row > rows) row = 1;
    const std::string path = list.Row(static_cast<size_t>(row - 1)).path;

    std::string p = path;
    // Naming after the parent folder needs at least two inputs that go into one archive.
    const bool parentCase =
        c.Checked("CheckBoxNameAsParentFolder") && !c.Checked("CheckBoxSeparate") && rows >= 2;
    if (parentCase) {
        // The folder's name is put behind the folder itself: "/home/a/x.txt" gives "/home/a/a",
        // and an input directly under "/" gives "/root".
        p = FolderPart(path);
        p += "/" + (p.empty() ? std::string("root") : NameAfterDelimiter(p));
    }
    // A folder keeps its whole name, since a dot in it, as in "v1.2", starts no extension.
    name = DirExistsLoose(p) ? p : WithoutShortExtension(p);

    // Only the last four characters are needed for the ".TAR" test, in upper case so that the
    // spelling of the file does not matter.
    std::string upperTail = p.size() >= 4 ? p.substr(p.size() - 4) : p;
    std::transform(upperTail.begin(), upperTail.end(), upperTail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    static const char* const kKeepExtension[] = {"BZip2",         "GZip",   "XZ",
                                                 "QUAD/BALZ/BCM", "Brotli", "Zstd"};
    // Formats that pack a single file put their ending behind the file's own, so the extension
    // must survive: "notes.txt" becomes "notes.txt.gz" with GZip, but "notes.7z" with 7Z.
    bool keep = format == context.Text(kSplit) || parentCase;
    for (const char* kept : kKeepExtension)
        keep = keep || format == kept;
    keep = keep || (format == "*PAQ" && c.Index("RadioGroupPaq") == 0);
    keep = keep || (rows == 1 && list.Cell(1, kJobColType) == context.Text(kFolderType));
    // A single TAR keeps its ending in other formats too, so that "data.tar" becomes
    // "data.tar.7z".
    keep = keep || (rows == 1 && upperTail == ".TAR");
    if (keep) name = p;
    // The root as only input: named "root", placed in "/".
    if (NameAfterDelimiter(name).empty()) name += "root";
}

std::string DefaultArchiveFileName(OptionsContext& context, const std::string& format) {
    // The current file name goes in as the fallback that DefaultArchiveName returns when there are
    // no inputs.
    std::string name = context.controls().Text("EditAddFilename");
    DefaultArchiveName(context, name, format, 0);
    return NameAfterDelimiter(name);
}

// Adds the endings of the chosen type to a base name. It reads cbType, FormatWord and the TAR and
// self-extracting boxes, so these must be up to date before the call.
std::string ComposeArchiveName(OptionsContext& context, const std::string& base) {
    auto& c = context.controls();
    std::string b = base;
    // Searching for "/" as well keeps a dot in a folder from counting: in "a.b/c" the slash is
    // found last, so there is no extension.
    const size_t dot = b.find_last_of("./");
    const std::string extension =
        dot != std::string::npos && b[dot] == '.' ? b.substr(dot) : std::string();
    // A base that is a TAR already gets no second ending: "data.tar" with GZip gives
    // "data.tar.gz", and "data" gives the same.
    if (c.Checked("CheckBoxTarBefore") && extension != ".tar") b += ".tar";
    const std::string type = c.ItemText("cbType");
    const std::string custom = context.Text(kCustom);
    const std::string& word = context.options.FormatWord;
    if (type == custom || type == custom + "/RAR") {
        const std::string& ext = c.Text("EditExtensionCustom");
        // An empty extension field adds nothing, not even the dot.
        return ext.empty() ? b : b + "." + ext;
    }
    if (type == "KIV") return b + ".kiv";
    // The name of the first part stands for the whole set.
    if (type == context.Text(kSplit)) return b + ".001";
    if (type == "UPX") return b + ".exe";
    // The word is tested along with the box, because the ARC box can still be ticked from an
    // earlier format.
    if ((word == "7z" && c.Checked("CheckBox7zSFX")) ||
        (word == "arc" && c.Checked("CheckBoxARCsfx")))
        return b + ".exe";
    return b + "." + word;
}

// Takes the ending that ComposeArchiveName would add off a typed name, ignoring case. Returns
// false and leaves the name alone when it does not end that way.
bool StripComposedExtension(OptionsContext& context, std::string& name) {
    // Composing an empty base gives the bare ending: ".tar.gz" for GZip with the TAR box ticked,
    // so "photos.tar.GZ" is cut to "photos".
    const std::string appended = ComposeArchiveName(context, "");
    if (appended.empty() || name.size() <= appended.size()) return false;
    const size_t start = name.size() - appended.size();
    // start is at least 1, as the name was found longer than the ending.
    if (name[start - 1] == '/') return false; // the ending alone is no name
    for (size_t i = 0; i < appended.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[start + i])) !=
            std::tolower(static_cast<unsigned char>(appended[i])))
            return false;
    name.resize(start);
    return true;
}

// Applies the rule of formats that hold one stream: the same-folder, separate and convert options
// go off, and the TAR step is ticked when there is more than one file to pack.
void SyncConvertOptions(OptionsContext& context, int64_t folderCount) {
    auto& c = context.controls();
    // With separate archives in force nothing is changed, which is why callers that need the TAR
    // step untick that box first.
    if (c.Enabled("CheckBoxSeparate") && c.Checked("CheckBoxSeparate")) return;
    c.SetChecked("CheckBoxSameArc", false);
    context.services.ApplySameArchivePathOption();
    c.SetEnabled("CheckBoxSameArc", false);
    c.SetChecked("CheckBoxSeparate", false);
    context.services.UpdateSeparateArchiveControls();
    c.SetEnabled("CheckBoxSeparate", false);
    c.SetChecked("CheckBoxConvert", false);
    c.SetEnabled("CheckBoxConvert", false);
    // The box has just been unticked, so both dependent boxes are hidden.
    c.SetVisible("CheckBoxConvertPW", c.Checked("CheckBoxConvert"));
    c.SetVisible("CheckBoxConvertVerbose", c.Checked("CheckBoxConvert"));
    const size_t rows = context.jobLists ? context.jobLists->add.DataRowCount() : 0;
    // One plain file needs no TAR; one folder, or two rows of any kind, does.
    if (folderCount != 0 || rows >= 2) {
        c.SetChecked("CheckBoxTarBefore", true);
        // The hidden buffer keeps the list for the TAR pre-pass to put back.
        if (context.jobLists) context.jobLists->buffer.SetRows(context.jobLists->add.Rows());
    } else {
        c.SetChecked("CheckBoxTarBefore", false);
    }
}

// Applies the single-stream rule to the type now selected, with a folder count given by the
// caller, without setting up the whole page again.
void ApplySingleStreamRule(OptionsContext& context, int64_t folderCount) {
    auto& c = context.controls();
    const std::string type = c.ItemText("cbType");
    static const char* const kSingleStreamTypes[] = {"GZip",          "BZip2",  "XZ",
                                                     "QUAD/BALZ/BCM", "Brotli", "Zstd"};
    bool single = type == context.Text(kSplit) || (type == "*PAQ" && c.Index("RadioGroupPaq") == 0);
    for (const char* known : kSingleStreamTypes)
        single = single || type == known;
    // Splitting has its own way for folders: SplitSection ticks separate archives, and
    // SyncConvertOptions alone would return at that tick.
    if (type == context.Text(kSplit) && folderCount != 0)
        TarFoldersBeforeSplit(context, folderCount);
    else if (single)
        SyncConvertOptions(context, folderCount);
}

void SyncConvertOptions(OptionsContext& context) {
    SyncConvertOptions(context, context.jobLists ? context.jobLists->totals.Folders : 0);
}

void LoadSevenZipLevelText(OptionsContext& context) {
    const std::string& word = context.options.FormatWord;
    const uint8_t* stored = StoredSevenZipLevel(context, word);
    if (stored == nullptr) return;
    // The stored number is an index into these names, and Store shifts it by one: 3 means Normal
    // for 7z and zip but Maximum for xz, bz2 and gz.
    std::vector<int> names = {kFastest, kFast, kNormal, kMaximum, kUltra};
    if (word == "7z" || word == "zip") names.insert(names.begin(), kStore);
    // An index past the names leaves the former level text.
    if (*stored < names.size()) context.options.SevenZipLevelText = context.Text(names[*stored]);
}

void SelectStoredSevenZipLevel(OptionsContext& context) {
    // Formats without a stored level keep the selection their section made.
    if (const uint8_t* stored = StoredSevenZipLevel(context, context.options.FormatWord))
        context.controls().SetIndex("ComboBox7zLevel", *stored);
}

void FillLevels(OptionsContext& context, const std::string& key) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    // Emptied first, so that a back end without levels shows a blank, disabled list and not the
    // items of the format before.
    c.SetItems("cbLevel", {});
    c.SetIndex("cbLevel", -1);
    c.SetEnabled("cbLevel", key == "7Z" || key == "ARC" || key == "BROTLI" || key == "CUSTOM" ||
                                key == "ZSTD");
    if (key == "7Z") {
        // Mirrors the list and selection of the 7-Zip panel, which therefore must hold the final
        // level before this call.
        c.SetItems("cbLevel", c.Get("ComboBox7zLevel").items);
        c.SetIndex("cbLevel", c.Index("ComboBox7zLevel"));
    } else if (key == "CUSTOM" && RarMode(context)) {
        // RAR borrows the 7-Zip level texts but has its own saved index.
        c.SetItems("cbLevel", c.Get("ComboBox7zLevel").items);
        c.SetIndex("cbLevel", s.RarLevel);
    } else if (key == "ARC") {
        c.SetItems("cbLevel", c.Get("ComboBoxARCLevel").items);
        c.SetIndex("cbLevel", c.Index("ComboBoxARCLevel"));
    } else if (key == "BROTLI") {
        c.SetItems("cbLevel", {"0", "1", "2", "3", "6", "9", "11"});
        // The setting is an index, not the level itself: a BrotliLevel of 5 selects "9", as a
        // ZstdLevel of 4 selects "7" below.
        c.SetIndex("cbLevel", s.BrotliLevel);
    } else if (key == "ZSTD") {
        c.SetItems("cbLevel", {"1", "2", "3", "5", "7", "11", "15", "19", "22"});
        c.SetIndex("cbLevel", s.ZstdLevel);
    }
}

// Builds the one-line task description from the words in the options and the selected items. A
// cipher is named only when a password is typed or, outside the self-extracting formats, a keyfile
// is given.
void UpdateTaskSummaryCaption(OptionsContext& context, const std::string& text) {
    auto& c = context.controls();
    const OptionsState& o = context.options;
    const std::string sep = " | ";
    const bool typed = context.services.PasswordTyped();
    const bool passwordSet = typed || context.services.KeyfileGiven();
    const std::string& f = o.FormatWord;
    const std::string& l = o.SevenZipLevelText;
    const std::string& m = o.SevenZipMethodWord;
    const std::string create = context.Text(kCreate);
    const std::string sfx = context.Text(kSelfExtracting);
    std::string caption, details;
    bool known = true;
    switch (FormatOf(context, text)) {
    case Format::SevenZip:
    case Format::Zip:
        // The details begin with a comma because they are put right behind the format's word in
        // the caption, while the details label gets the same text.
        details = ", " + l + ", " + m;
        if (passwordSet) details += sep + c.ItemText("ComboBox7zalgo");
        caption = c.ItemText("ComboBox7zFun") + " ." + f + details;
        break;
    case Format::Bzip2:
    case Format::Gzip:
    case Format::Wim:
    case Format::Tar:
    case Format::Xz:
        details = ", " + l;
        caption = c.ItemText("ComboBox7zFun") + " ." + f + details;
        break;
    case Format::Arc:
        caption = create + " ." + f + ", " + c.ItemText("ComboBoxARCFun");
        if (passwordSet) caption += sep + c.ItemText("ComboBoxARCalgo");
        break;
    case Format::Kiv:
        caption = create + " .kiv";
        if (passwordSet) caption += sep + c.ItemText("ComboBoxKIVStream");
        break;
    case Format::Paq:
    case Format::Quad:
        caption = create + " ." + f;
        break;
    case Format::Brotli:
    case Format::Zstd:
        // Quotes the selected item of cbLevel, so FillLevels must have run for this format.
        details = ", " + context.Text(kLevel) + " " + c.ItemText("cbLevel");
        caption = create + " ." + f + details;
        break;
    case Format::Upx:
        caption = context.Text(kCompressExecutable);
        break;
    case Format::Custom:
        if (RarMode(context)) {
            details = ", " + c.ItemText("cbLevel");
            if (passwordSet) details += sep + context.Text(kEncrypt);
            caption = c.ItemText("ComboBox7zFun") + " .rar" + details;
        } else {
            caption = context.Text(kCustom);
        }
        break;
    case Format::Split:
        caption = context.Text(kSplit);
        break;
    case Format::SfxSevenZip:
        // Self-extracting archives take no keyfile: only a typed password counts.
        details = ", " + l + ", " + m;
        if (typed) details += sep + c.ItemText("ComboBox7zalgo");
        caption = c.ItemText("ComboBox7zFun") + " " + sfx + " (7Z)" + details;
        break;
    case Format::SfxArc:
        caption = create + " " + sfx + " (ARC), " + c.ItemText("ComboBoxARCFun");
        if (typed) caption += sep + c.ItemText("ComboBoxARCalgo");
        break;
    case Format::None:
        known = false;
        break;
    }
    // Set before the test below, so an unknown type still clears the details; formats that build
    // none, such as ARC, clear them too.
    context.services.SetTaskDetailsText(details);
    // With an unknown type the former caption stays, in the options and in the window.
    if (!known) return;
    context.options.TaskSummaryCaption = caption;
    context.services.SetMainWindowCaption(caption);
}

// Puts the longer hint together from the caption and description stored in the options, so it
// should run after both are up to date.
void BuildAddStatusHint(OptionsContext& context) {
    auto& c = context.controls();
    OptionsState& o = context.options;
    static const char* const kSingleStream[] = {"bz2", "br",    "balz", "bcm", "gz",
                                                "xz",  "lpaq8", "quad", "zst"};
    const std::string crlf = "\r\n";
    std::string hint = o.TaskSummaryCaption + crlf + o.FormatDescription;
    // FormatWord equals at most one entry, so the warning appears once at the most.
    for (const char* word : kSingleStream)
        if (o.FormatWord == word) hint += crlf + context.Text(kSingleStreamWarning);
    hint += crlf + crlf + context.Text(kInput) + " " +
            context.services.StatusLabelText("LabelStatusArDetails");
    hint += crlf + crlf + context.Text(kOutput) + " " + c.Text("EditAddName");
    hint += crlf + context.services.FreeSpaceText(context.services.BrowserAddress());
    hint += crlf + crlf + context.services.StatusLabelText("LabelStatusAr");
    hint += crlf + context.services.FreeSpaceText(c.Text("EditAddFilepath"));
    // Applied to the finished text, so the " | " inside the caption is changed as well.
    PipesToSlashes(hint);
    o.AddStatusHint = hint;
}

void ApplyRecentCustomCommand(OptionsContext& context) {
    auto& c = context.controls();
    // Slot 0 is the most recently used command.
    const std::string recent = context.settings.RecentCustomExecutables[0];
    c.SetText("EditNameCustom", recent);
    c.SetText("EditExtensionCustom", CustomExtensionOf(recent));
    c.SetIndex("ComboBoxArchiveCustom", context.settings.CustomArchiveMode);
    const std::string lower = Lower(recent);
    // Comes last, because the preset writes over the name, extension and mode set above. Both
    // spellings end up as gcab.
    if (lower == "makecab.exe" || lower == "gcab") pcustmakecabClick(context);
}

void pcustmakecabClick(OptionsContext& context) {
    // Does nothing while the archive page is not shown, and the fields keep what
    // ApplyRecentCustomCommand put there.
    if (!context.services.ArchivePageShown()) return;
    auto& c = context.controls();
    c.SetText("EditNameCustom", "gcab");
    c.SetText("EditExtensionCustom", "cab");
    // Bare names in the cabinet, as makecab stores them: gcab keeps every input's whole path.
    c.SetText("EditOPcustom", "-c --nopath");
    c.SetIndex("ComboBoxArchiveCustom", 1);
    // Kept in the settings as well as in the list, since ApplyRecentCustomCommand selects the mode
    // from the setting.
    context.settings.CustomArchiveMode = 1;
    // Moves gcab to slot 0, so the next ApplyRecentCustomCommand finds it and applies this preset
    // again.
    AddRecentCustomCommand(context, "gcab");
}

void AddRecentCustomCommand(OptionsContext& context, const std::string& executable) {
    MoveToTopOfRecent(context.settings.RecentCustomExecutables, executable);
}

void StoreLevelForFormat(OptionsContext& context) {
    OptionsState& o = context.options;
    // Changes made while the lists are being filled are not the user's and must not overwrite the
    // stored level.
    if (o.SevenZipOptionsFilling) return;
    auto& c = context.controls();
    o.SevenZipLevelText = c.ItemText("ComboBox7zLevel");
    const std::string type = c.ItemText("cbType");
    static const std::pair<const char*, const char*> kStoring[] = {
        {"7Z", "7z"}, {"XZ", "xz"}, {"BZip2", "bz2"}, {"GZip", "gz"}, {"ZIP", "zip"}};
    // Self-extracting 7Z has no entry here, so a level chosen for it is not written to the
    // settings.
    for (const auto& [text, word] : kStoring)
        if (type == text)
            StoreIndex8(*StoredSevenZipLevel(context, word), c.Index("ComboBox7zLevel"));
    // The lists are filled again for the new level text, and the caption and cbLevel follow, since
    // both repeat the level.
    FillSevenZipOptions(context, o.FormatWord, o.SevenZipMethodWord, o.SevenZipLevelText);
    UpdateTaskSummaryCaption(context, type);
    FillLevels(context, "7Z");
}

// Takes a name typed in the box apart into EditAddFilepath and EditAddFilename, from which names
// are composed again when the format changes.
void EditAddNameChange(OptionsContext& context) {
    auto& c = context.controls();
    const std::string typed = c.Text("EditAddName");
    if (typed == c.Text("EditAddFilepath") + ComposeArchiveName(context, c.Text("EditAddFilename")))
        return;
    // A name typed (or composed for another format): folder and base are taken from it again.
    // One ending with the format's own extension (a self-extracting "new.exe") is taken as it is.
    std::string base = typed;
    const bool composed = StripComposedExtension(context, base);
    // Once the format's own ending is off, no second one is looked for: with 7Z, "a.zip.7z" leaves
    // "a.zip", not "a".
    const size_t dot = composed ? std::string::npos : base.find_last_of("./");
    std::string extension =
        dot != std::string::npos && base[dot] == '.' ? base.substr(dot) : std::string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    static const char* const kArchiveExtensions[] = {
        ".7z",  ".arc", ".bz2",  ".gz",    ".kiv",   ".quad", ".balz", ".bcm", ".tar",
        ".wim", ".zip", ".zipx", ".paq8o", ".lpaq8", ".zpaq", ".zst",  ".br"};
    for (const char* known : kArchiveExtensions) {
        if (extension != known) continue;
        StripShortExtension(base);
        // A TAR ending goes together with the ending outside it: "b.tar.gz" typed while 7Z is
        // selected loses ".gz" and then ".tar", which leaves "b".
        if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".tar") == 0)
            base.resize(base.size() - 4);
        break;
    }
    // The folder keeps its final slash, as the parts are joined without one: "/home/x/b" gives
    // "/home/x/" and "b".
    const size_t slash = base.find_last_of('/');
    // A folder typed from "~" is the home folder's, as a shell reads it.
    c.SetText("EditAddFilepath", slash == std::string::npos
                                     ? ""
                                     : platform::WithHomeExpanded(base.substr(0, slash + 1)));
    // With separate archives only the folder is taken from the typed text, and the stored file
    // name stays.
    if (!c.Checked("CheckBoxSeparate"))
        c.SetText("EditAddFilename", slash == std::string::npos ? base : base.substr(slash + 1));
}

// Changes the output folder and proposes the name anew from the inputs. folder must end with "/",
// because the name is appended directly.
void SetArchiveOutputFolder(OptionsContext& context, const std::string& folder) {
    auto& c = context.controls();
    c.SetText("EditAddFilepath", folder);
    c.SetText("EditAddFilename", DefaultArchiveFileName(context, c.ItemText("cbType")));
    // Set last and composed from the two fields above, so that EditAddNameChange finds the box
    // equal to its parts and leaves them alone.
    c.SetText("EditAddName",
              c.Text("EditAddFilepath") + ComposeArchiveName(context, c.Text("EditAddFilename")));
}
