/*
 * Connects settings-page controls to the fields of Settings through tables keyed by control name.
 * ReadGeneralControl takes a control's new number, finds its table entry, checks or normalizes the
 * number, stores it and then applies the side effect, which may reach the process options, the
 * runtime limits or other controls. The start folder choice takes a path of its own because it can
 * ask the user for a folder. TakeGeneralSnapshot walks the same tables in the other direction, so
 * an entry added to them is stored and captured without further code.
 */
#include "options/GeneralSettings.h"

#include "config/SettingsControls.h"
#include "config/SettingsValidation.h"
#include "options/OptionsModel.h"

#include <type_traits>

namespace {

using Kind = GeneralControlKind;

// The member pointer is a template argument, so both lambdas know their field at compile time and
// capture nothing. Fields of different types all pass through int64_t, which lets one table hold
// them.
template <auto Member> GeneralReader Entry(const char* control, Kind kind) {
    return {control, kind, [](const Settings& s) { return static_cast<int64_t>(s.*Member); },
            [](Settings& s, int64_t value) {
                using T = std::remove_reference_t<decltype(s.*Member)>;
                // The cast narrows to the field's own type without a range check;
                // ReadGeneralControl has to reject numbers that don't fit before this runs.
                s.*Member = static_cast<T>(value);
            }};
}

// An element of an array member has no member pointer that Entry could take, so the slot number is
// the template argument instead.
template <size_t Slot> GeneralReader ChecksumEntry(const char* control) {
    return {
        control, Kind::List,
        [](const Settings& s) { return static_cast<int64_t>(s.ChecksumOptions[Slot]); },
        [](Settings& s, int64_t value) { s.ChecksumOptions[Slot] = static_cast<uint8_t>(value); }};
}

bool On(int64_t number) {
    return number != 0;
}

// Stores the start folder choice together with its custom folder, which are kept in step: the
// folder is non-empty only while the mode is 4.
void ReadStartFolder(GeneralContext& context, int64_t index) {
    Settings& s = context.settings;
    s.StartFolderMode = static_cast<uint8_t>(index);
    // Cleared for every choice, so a folder picked earlier doesn't survive a change to another
    // mode, nor a cancelled dialog.
    s.StartFolderCustom.clear();
    if (index == 4) {
        std::string folder;
        if (context.controls.ChooseFolder(folder) && !folder.empty()) {
            s.StartFolderCustom = folder;
        } else {
            // A cancelled or empty choice falls back to item 0, in the list as well as in the
            // setting. The inner call goes no deeper, since 0 skips the dialog, and it also
            // updates the label, hence the return after it.
            context.controls.SetIndex("ComboBoxSD", 0);
            ReadStartFolder(context, 0);
            return;
        }
    }
    context.controls.SetText("LabelcbSDcustom", s.StartFolderCustom);
}

// Runs after the setting is stored, so the branches that read s see the new value, while n is the
// same choice as a plain number. A control without a branch here has no effect beyond its stored
// setting.
void ApplyEffect(GeneralContext& context, const std::string& name, int64_t n) {
    Settings& s = context.settings;
    GeneralControlHooks& controls = context.controls;
    if (name == "cbBinaries") {
        // The active mode is a separate field that follows the stored choice at once.
        s.ConsoleInterfaceModeActive = s.ConsoleInterfaceMode;
    } else if (name == "ComboBoxSyntaxLevel") {
        context.conf.SetSevenZipSyntaxTag(s.SevenZipSyntaxLevel);
    } else if (name == "CheckBoxArchiveHistory") {
        controls.SetEnabled("LabelResetHistory", On(n));
    } else if (name == "cbDefaultFormat") {
        // The next showing of the archive page takes the default format.
        if (context.options != nullptr) context.options->CurrentFormatIndex = -1;
    } else if (name == "cbExtEvForWhen") {
        // Both fields are usable only for items 1 and 2; any other choice greys them out but
        // leaves their contents alone.
        controls.SetEnabled("cbExtEvForHow", n == 1 || n == 2);
        controls.SetEnabled("editExtEvForWhat", n == 1 || n == 2);
    } else if (name == "CheckBoxLimitKFSize") {
        context.conf.SetKeyfileWindowSizeLimit(s.KeyfileSizeLimit);
    } else if (name == "ComboBoxBrowser") {
        // The present limit is passed in because a level outside 0 to 5 gives it back unchanged.
        context.general.runtime.ArchiveTreeRowLimit =
            BrowserLevelRowLimit(n, context.general.runtime.ArchiveTreeRowLimit);
    } else if (name == "ComboBoxMaxArg") {
        // Long input lists go through list files: the limit stays whatever the choice.
        context.processOptions.commandLengthLimit = 32768;
    } else if (name == "ComboBoxVirtual") {
        // The caption is renewed only when ApplyVirtualModeOption returns true.
        if (ApplyVirtualModeOption(s, s.VirtualModeOption))
            context.conf.SetVirtualModeDefaultCaption();
    } else if (name == "CheckBoxExtAnd") {
        controls.SetVisible("MenuItemOpen_extandopenwith", On(n));
    } else if (name == "cbHash") {
        // The list of preferred algorithms can be edited only while item 0 is chosen.
        controls.SetEnabled("LabelCommonAlgo", n == 0);
        controls.SetEnabled("Editcommonalgo", n == 0);
    } else if (name == "cbBrowserHash") {
        // List items count from 0 and algorithms from 1, the same shift that the table entry of
        // this control makes: item 0 is algorithm 1.
        controls.SetChecksumAlgorithm(static_cast<int>(n) + 1);
    } else if (name == "cbEncoding") {
        controls.SetVisible("EditEncoding", n == 3);
        context.conf.SetCodePageMenus();
    } else if (name == "CheckBoxParams") {
        // The process options hold their own copy of this setting, as they do for the log flag and
        // the metacharacter mode, so each change has to be copied over.
        context.processOptions.startMode = s.ProcessModeSetting;
    } else if (name == "CheckBoxLog") {
        context.processOptions.logFlag = s.KeepTaskLog;
        context.conf.ApplyLogMenuState(s.KeepTaskLog);
    } else if (name == "CheckBoxMetacharacters") {
        context.processOptions.metacharacterMode = s.MetacharacterMode;
    } else if (name == "CheckBoxShowVolatile") {
        context.conf.MarkVolatileOptions(s.ShowVolatileOptions);
    } else if (name == "CheckBoxForceLayout") {
        // Clearing the check box also forgets the layout file and empties its label. Checking it
        // changes neither.
        if (!On(n)) {
            s.LayoutFileAtStart.clear();
            controls.SetText("LabelForceLayout", "");
        }
    } else if (name == "CheckBoxForceEdit") {
        controls.SetEnabled("cbforcetype", On(n));
        context.conf.EnableForcedTypeList(On(n));
    } else if (name == "cbshowhidden") {
        // The menu item and the browser's own flag show the same state, so both follow the check
        // box.
        controls.SetChecked("mshowhidden", On(n));
        context.conf.SetIncludeHiddenItems(On(n));
    } else if (name == "ComboBoxsec") {
        // The extension field is greyed out for item 3 only.
        controls.SetEnabled("editExtEvForSec", n != 3);
    }
}

} // namespace

// The table is built on the first call and never changes afterwards, so pointers to its entries
// stay valid. A control name should occur once: FindGeneralReader stops at the first match, and
// the snapshot keeps one number per name.
const std::vector<GeneralReader>& GeneralReaders() {
    using S = Settings;
    static const std::vector<GeneralReader> table = {
        Entry<&S::ConsoleInterfaceMode>("cbBinaries", Kind::List),
        Entry<&S::TaskWindowKeepOpenMode>("cbBinariesStop", Kind::List),
        Entry<&S::NameEncoding>("CheckBoxEncoding", Kind::Check),
        Entry<&S::SevenZipConsoleCharset>("ComboBoxConsoleEncoding", Kind::List),
        Entry<&S::SevenZipSyntaxLevel>("ComboBoxSyntaxLevel", Kind::List),
        Entry<&S::StartFolderMode>("ComboBoxSD", Kind::List),
        Entry<&S::KeepRecentHistory>("CheckBoxArchiveHistory", Kind::Check),
        Entry<&S::ShowHints>("CheckBoxShowHints", Kind::Check),
        Entry<&S::WorkingDirectoryMode>("ComboBoxWD", Kind::List),
        Entry<&S::RestartableCopy>("CheckBoxzcopy", Kind::Check),
        Entry<&S::ParallelJobs>("CheckBoxParallelArchiving", Kind::Check),
        Entry<&S::DefaultArchiveFormat>("cbDefaultFormat", Kind::List),
        Entry<&S::NonCanonicalBaseFormat>("cbforcetype", Kind::List),
        Entry<&S::ExtractAllMode>("cbExtEvForWhen", Kind::List),
        Entry<&S::ExtractAllScope>("cbExtEvForHow", Kind::List),
        Entry<&S::TimestampStyle>("cbTimeStamp", Kind::List),
        Entry<&S::SkipLockedFiles>("CheckBoxSkipDel", Kind::Check),
        Entry<&S::KeyfileSizeLimit>("CheckBoxLimitKFSize", Kind::Check),
        Entry<&S::SevenZipQuietLog>("CheckBoxBrowseNotVerbose", Kind::Check),
        Entry<&S::BrowserSpeedLevel>("ComboBoxBrowser", Kind::List),
        Entry<&S::ArgumentLengthOption>("ComboBoxMaxArg", Kind::List),
        Entry<&S::VirtualModeOption>("ComboBoxVirtual", Kind::List),
        Entry<&S::TaskPriority>("ComboBoxPriority", Kind::List),
        Entry<&S::DropTargetProtection>("ComboBoxDrag", Kind::List),
        Entry<&S::IgnorePathsOnDisplayed>("CheckBoxIgnoreDisp", Kind::Check),
        Entry<&S::IgnorePathsOnSelected>("CheckBoxIgnoreSel", Kind::Check),
        Entry<&S::ExtractAndOpenWithMenu>("CheckBoxExtAnd", Kind::Check),
        Entry<&S::IgnorePathsOnOpen>("CheckBoxIgnorePaths", Kind::Check),
        ChecksumEntry<1>("cbHashFormat"),
        ChecksumEntry<2>("cbHash"),
        {"cbBrowserHash", Kind::List,
         [](const S& s) { return int64_t(s.BrowserHashAlgorithm) - 1; },
         [](S& s, int64_t value) { s.BrowserHashAlgorithm = static_cast<int32_t>(value + 1); }},
        // 0 browse, 1 flat; "Last used" keeps which of the two was seen last (20 or 21).
        {"RadioGroupBrowser", Kind::List,
         [](const S& s) { return int64_t(s.ArchiveBrowserStyle <= 1 ? s.ArchiveBrowserStyle : 2); },
         [](S& s, int64_t value) {
             // Style 21 reads as item 2, and storing 2 leaves it at 21. From style 1, storing 2
             // gives 20, because there is no last used style to keep.
             if (value <= 1)
                 s.ArchiveBrowserStyle = static_cast<uint8_t>(value);
             else if (s.ArchiveBrowserStyle != 20 && s.ArchiveBrowserStyle != 21)
                 s.ArchiveBrowserStyle = 20;
         }},
        Entry<&S::MiddleClickAction>("cbmiddlebutton", Kind::List),
        Entry<&S::SizeUnitMode>("ComboBoxKiB", Kind::List),
        Entry<&S::EraseLevel>("ComboBoxPasses", Kind::List),
        Entry<&S::ZipNameCharset>("cbEncoding", Kind::List),
        Entry<&S::FreeSoftwareMode>("ComboBoxLibre", Kind::List),
        Entry<&S::PrivacyMode>("ComboBoxprivacy", Kind::List),
        Entry<&S::UseExtrac32>("CheckBoxExtrac32", Kind::Check),
        Entry<&S::SevenZipUnrar5>("CheckBox7zunrar5", Kind::Check),
        Entry<&S::ProcessModeSetting>("CheckBoxParams", Kind::Check),
        Entry<&S::BackgroundSmallTasks>("CheckBoxBackground", Kind::Check),
        Entry<&S::KeepTaskLog>("CheckBoxLog", Kind::Check),
        Entry<&S::MetacharacterMode>("CheckBoxMetacharacters", Kind::Check),
        Entry<&S::ShowVolatileOptions>("CheckBoxShowVolatile", Kind::Check),
        Entry<&S::OpenDamagedArchives>("CheckBoxForceOpen", Kind::Check),
        Entry<&S::BrowseNonCanonical>("CheckBoxForceBrowse", Kind::Check),
        Entry<&S::ConvertNonCanonical>("CheckBoxForceConvert", Kind::Check),
        Entry<&S::LoadLayoutAtStart>("CheckBoxForceLayout", Kind::Check),
        Entry<&S::NonCanonicalEdit>("CheckBoxForceEdit", Kind::Check),
        Entry<&S::SevenZipExcludeEmptyFolders>("CheckBoxExcludeEF", Kind::Check),
        Entry<&S::SevenZipUtcTimes>("CheckBoxUTC", Kind::Check),
        Entry<&S::NoDeleteConfirmation>("CheckBoxNoConf", Kind::Check),
        Entry<&S::CloseAfterExtraction>("cbautoclosesingleextract", Kind::Check),
        Entry<&S::ArchiveTreeUpdate>("cbtree", Kind::List),
        Entry<&S::SingleInputAction>("cbdefaultaction", Kind::List),
        Entry<&S::UseSystem7z>("ComboBoxSysbin", Kind::List),
        Entry<&S::QuickDeduplication>("cbqdup", Kind::Check),
        Entry<&S::MaxAutoOpenTarSize>("cbautobrowsetar", Kind::List),
        Entry<&S::ShowHiddenItems>("cbshowhidden", Kind::Check),
        // Controls of the settings pages whose readers sit with the task pages and the shell.
        Entry<&S::SkipEncryptionTest>("CheckBoxSkipenc", Kind::Check),
        Entry<&S::AutoCloseWhenDone>("CheckBoxCloseTessaro", Kind::Check),
        Entry<&S::ZipxExtension>("CheckBoxzipxswitch", Kind::Check),
        Entry<&S::ConversionInteractive>("CheckBoxAC", Kind::Check),
        Entry<&S::RunConfirmMode>("ComboBoxsec", Kind::List),
    };
    return table;
}

// Compares the names' characters one entry after another; a control without an entry gives null,
// which the caller must check.
const GeneralReader* FindGeneralReader(const std::string& control) {
    for (const GeneralReader& reader : GeneralReaders())
        if (control == reader.control) return &reader;
    return nullptr;
}

// Entries without a third value keep the default maxLength of 0. The limits are only recorded
// here; TakeGeneralSnapshot copies each text at full length.
const std::vector<GeneralText>& GeneralTexts() {
    static const std::vector<GeneralText> texts = {
        {"EditDesk", &Settings::DesktopPath},
        {"EditEncoding", &Settings::ZipCustomCodePage},
        {"Editalias", &Settings::SevenZipAlias},
        {"LabelForceLayout", &Settings::LayoutFileAtStart},
        {"LabelcbSDcustom", &Settings::StartFolderCustom},
        {"LabelCustomWorkPath", &Settings::CustomWorkFolder},
        {"editExtEvForWhat", &Settings::ExtractAllExtensions, kExtractAllExtensionsLimit},
        {"editExtEvForSec", &Settings::RunConfirmExtensions, kRunConfirmExtensionsLimit},
        {"Editcommonalgo", &Settings::PreferredHashAlgorithms, kPreferredHashAlgorithmsLimit},
    };
    return texts;
}

// The single entry point for a changed control. The order matters: the number is checked first,
// then stored, then its effect is applied.
void ReadGeneralControl(GeneralContext& context, const std::string& control, int64_t number) {
    const GeneralReader* reader = FindGeneralReader(control);
    if (reader == nullptr) return;
    // Drops a list without a selection (-1) and numbers too large for a byte, leaving setting and
    // effects untouched. Without this, 256 stored in a uint8_t would become 0 and select the first
    // item.
    if (reader->kind == Kind::List && (number < 0 || number > 255)) return;
    // Any non-zero state counts as checked, so the setter and the effects see just 0 or 1.
    if (reader->kind == Kind::Check) number = number != 0 ? 1 : 0;
    // This choice can be replaced by item 0 while it is being read, so ReadStartFolder does both
    // the storing and the label instead of the two general steps below.
    if (control == "ComboBoxSD") {
        ReadStartFolder(context, number);
        return;
    }
    // Must come before ApplyEffect, which copies several settings onward from their stored values.
    reader->set(context.settings, number);
    ApplyEffect(context, control, number);
}

// Higher levels never raise the limit: 0 and 1 give 4096 rows, 2 gives 3072 and 3 to 5 give 2048.
// With a current limit of 3072, level 7 gives 3072 again.
size_t BrowserLevelRowLimit(int64_t level, size_t current) {
    switch (level) {
    case 0:
    case 1:
        return 4096;
    case 2:
        return 3072;
    case 3:
    case 4:
    case 5:
        return 2048;
    default:
        return current;
    }
}

std::string VirtualModeDefaultCaption(const std::string& defaultText,
                                      const std::string& itemsText) {
    return defaultText + " (> 8 K " + itemsText + ")";
}

// The numbers are what the get functions return, item indexes or 0 and 1, so they fit the matching
// set functions. A browser style of 21, for example, is recorded as item 2 and not as 21.
GeneralOptionsSnapshot TakeGeneralSnapshot(const Settings& settings) {
    GeneralOptionsSnapshot snapshot;
    for (const GeneralReader& reader : GeneralReaders())
        snapshot.numbers[reader.control] = reader.get(settings);
    for (const GeneralText& text : GeneralTexts())
        snapshot.texts[text.control] = settings.*text.setting;
    return snapshot;
}

// These are control names only and carry no values. Labels are listed beside the check boxes and
// lists, since they too are marked.
const std::vector<std::string>& VolatileOptionControls() {
    static const std::vector<std::string> names = {
        "CheckBoxSeparate",       "CheckBoxSameArc",   "CheckBoxConvert", "CheckBoxConvertPW",
        "CheckBoxConvertVerbose", "CheckBoxTarBefore", "CheckBoxSameExt", "ComboBox7zFun",
        "ComboBox7zPaths",        "Label7zDictionary", "Label7zWord",     "Label7zPasses",
        "Label7zsolidblock",      "Label7zFun",        "Label7zPath"};
    return names;
}

// None of these names has an entry in GeneralReaders, so ReadGeneralControl ignores them and
// TakeGeneralSnapshot doesn't read their values.
const std::vector<std::string>& GeneralModelControls() {
    static const std::vector<std::string> names = {"CheckBoxSmartFolder",
                                                   "CheckBoxIntDir",
                                                   "cbtimecreated",
                                                   "cbcratio",
                                                   "CheckBoxAutoOpen",
                                                   "CheckBoxAutoBrowse",
                                                   "CheckBoxAutoTest",
                                                   "CheckBoxDragDrop",
                                                   "CheckBoxEditArchives",
                                                   "CheckBoxAutoOpenTar",
                                                   "CheckBoxAutoExtTar",
                                                   "CheckBoxAutoExtTarConvert",
                                                   "CheckBoxNameAsParentFolder"};
    return names;
}
