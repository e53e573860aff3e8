/*
 * Turns the settings into an ordered list of control values for the main window to apply, and
 * holds two small rules that change the settings themselves. ComposeOptionsControls passes one
 * ControlList through four Add functions and hands its vector to the caller; no control is touched
 * here. Because the entries are applied in order, a click handler or a peer state must come after
 * the checks it depends on. Composing takes the recent lists as it finds them and does not test
 * whether the history is kept, so ClearRecentListsWithoutHistory has to run first for its effect
 * to show.
 */
#include "config/SettingsControls.h"

namespace {

using Kind = ControlValueKind;

// Collects the entries. Each helper fixes the kind and puts its argument in the number or the
// text, so the Add functions read as a table of control names and settings. Nothing is merged or
// looked up: a control may appear several times with different kinds, such as an index and later a
// visible state.
class ControlList {
public:
    void Index(const char* name, int64_t value) { Add(name, Kind::Index, value); }
    void Value(const char* name, int64_t value) { Add(name, Kind::Value, value); }
    // Checked when the value is 1 (or, for the "not 0" settings, any value but 0).
    void Check(const char* name, int64_t value, bool anyNonZero = false) {
        // By default the test is for exactly 1, so a stored 2 leaves the box unchecked; with
        // anyNonZero the same 2 checks it.
        Add(name, Kind::Checked, anyNonZero ? value != 0 : value == 1);
    }
    void Text(const char* name, const std::string& text) { Add(name, Kind::Text, 0, text); }
    void Enabled(const char* name, bool on) { Add(name, Kind::Enabled, on ? 1 : 0); }
    void Visible(const char* name, bool on) { Add(name, Kind::Visible, on ? 1 : 0); }
    void Handler(const char* name) { Add(name, Kind::RunHandler, 0); }
    // A routine entry belongs to no control, so its name stays empty and the routine travels in
    // the number.
    void Run(ControlRoutine routine) { Add("", Kind::Routine, static_cast<int64_t>(routine)); }
    // The peer's name travels in the text field. The state is worked out when the entry is
    // applied, not here, so the peer's own check must already be in the list.
    void EnabledAsPeer(const char* name, const char* peer) {
        Add(name, Kind::EnabledAsPeer, 0, peer);
    }
    // The braces fill ControlValue by position, so the order here must match the order of its
    // members. The recent-list and output-folder code calls this directly because it builds names
    // as strings or computes the number itself.
    void Add(std::string name, Kind kind, int64_t number, std::string text = {}) {
        values.push_back({std::move(name), kind, number, std::move(text)});
    }

    // The order of insertion is the order in which the window applies the entries.
    std::vector<ControlValue> values;
};

// Falls back to the built-in English text when the chosen language has an empty one, so a caption
// never loses its words to an incomplete translation. Returns a copy, which callers can join into
// longer captions.
std::string TextOf(const LanguageState& language, int number) {
    const std::string& text = language.Text(number);
    return text.empty() ? std::string(DefaultEnglishText(number)) : text;
}

// Item indexes go in as stored, without a range check; an index outside a list selects nothing.
// The browser's hash algorithm is the one that is shifted: the default 4 becomes index 3, and 0
// becomes -1, which selects nothing. It is widened to 64 bits before the subtraction, so even the
// smallest stored number cannot overflow.
void AddLists(ControlList& c, const Settings& s) {
    c.Index("cbDefaultFormat", s.DefaultArchiveFormat);
    c.Index("cbTimeStamp", s.TimestampStyle);
    c.Index("cbBinaries", s.ConsoleInterfaceMode);
    c.Index("cbBinariesStop", s.TaskWindowKeepOpenMode);
    c.Index("ComboBoxLibre", s.FreeSoftwareMode);
    c.Index("ComboBoxprivacy", s.PrivacyMode);
    c.Index("ComboBoxConsoleEncoding", s.SevenZipConsoleCharset);
    c.Index("ComboBoxSD", s.StartFolderMode);
    c.Index("ComboBoxOverwrite", s.SevenZipOverwritePolicy);
    // One setting feeds both deletion lists, for extraction and for archiving, so they show the
    // same choice. Whether each is visible is decided in AddChecks.
    c.Index("cbDeleteInputModeExt", s.DeletionMode);
    c.Index("cbDeleteInputModeAdd", s.DeletionMode);
    c.Index("ComboBoxActionExtract", s.SevenZipAltAction);
    c.Index("ComboBoxActionArc", s.ArcAltAction);
    c.Index("CheckBoxExtActionAdv", s.AceAltAction);
    c.Index("ComboBoxWD", s.WorkingDirectoryMode);
    c.Index("ComboBoxOverwriteARC", s.ArcOverwritePolicy);
    c.Index("ComboBoxDrag", s.DropTargetProtection);
    c.Index("ComboBoxSysbin", s.UseSystem7z);
    c.Index("cbExtEvForWhen", s.ExtractAllMode);
    c.Index("cbExtEvForHow", s.ExtractAllScope);
    c.Index("ComboBoxsec", s.RunConfirmMode);
    c.Index("cbmiddlebutton", s.MiddleClickAction);
    c.Index("ComboBoxBrowser", s.BrowserSpeedLevel);
    c.Index("ComboBoxMaxArg", s.ArgumentLengthOption);
    c.Index("ComboBoxPriority", s.TaskPriority);
    c.Index("ComboBoxVirtual", s.VirtualModeOption);
    c.Index("comboRARdict", s.RarDictionary);
    // The two spin edits take the number itself, not an item position: a recovery percentage of 3
    // shows as 3.
    c.Value("seRARrr", s.RarRecoveryPercent);
    c.Value("seRARrv", s.RarRecoveryVolumes);
    c.Index("cbRARlastmodtime", s.RarTimeFromNewest);
    c.Index("cbforcetype", s.NonCanonicalBaseFormat);
    c.Index("cbEncoding", s.ZipNameCharset);
    c.Index("ComboBoxSyntaxLevel", s.SevenZipSyntaxLevel);
    c.Index("cbtree", s.ArchiveTreeUpdate);
    c.Index("cbautobrowsetar", s.MaxAutoOpenTarSize);
    c.Index("cbdefaultaction", s.SingleInputAction);
    c.Index("ComboBoxArchiveCustom", s.CustomArchiveMode);
    c.Index("ComboBoxCustomSyntaxExt", s.CustomExtractMode);
    // Element 0 of this array is unused, so the display format is element 1 and the default
    // algorithm element 2; the built-in defaults select items 0 and 13.
    c.Index("cbHashFormat", s.ChecksumOptions[1]);
    c.Index("cbHash", s.ChecksumOptions[2]);
    // The browser's algorithms are numbered from 1.
    c.Index("cbBrowserHash", int64_t(s.BrowserHashAlgorithm) - 1);
    c.Index("ComboBoxPasses", s.EraseLevel);
    c.Index("ComboBoxKiB", s.SizeUnitMode);
}

// Texts are passed on unchanged, and an empty one still gets an entry so that it clears whatever
// the control showed before.
void AddTexts(ControlList& c, const Settings& s) {
    c.Text("EditDesk", s.DesktopPath);
    c.Text("LabelcbSDcustom", s.StartFolderCustom);
    c.Text("LabelCustomWorkPath", s.CustomWorkFolder);
    // Texts that conf.txt keeps and only the controls show.
    c.Text("Editalias", s.SevenZipAlias);
    c.Text("EditOPcustom", s.CustomArchiveCommand);
    c.Text("EditCustomParamExt", s.CustomExtractParameters);
    c.Text("Edit7zOpt", s.SevenZipOtherOptions);
    c.Text("EditOParc", s.ArcOtherOptions);
    c.Text("EditEncoding", s.ZipCustomCodePage);
    c.Text("editExtEvForWhat", s.ExtractAllExtensions);
    c.Text("editExtEvForSec", s.RunConfirmExtensions);
    c.Text("EditCustomExtension", s.CustomExtension);
    c.Text("Editcommonalgo", s.PreferredHashAlgorithms);
    c.Text("LabelForceLayout", s.LayoutFileAtStart);
}

// Most boxes are checked for exactly 1; those passing true accept any value but 0. States that
// hang on a single box are added right beside it.
void AddChecks(ControlList& c, const Settings& s) {
    c.Check("CheckBoxClip", s.ClipboardMode, true);
    c.Check("CheckBoxrelative", s.TwoStepExtraction, true);
    // Follows the entry for CheckBoxrelative because the label copies that box's state at the
    // moment this entry is applied.
    c.EnabledAsPeer("Labelsetwork", "CheckBoxrelative");
    c.Check("CheckBoxMailKeep", s.KeepMailedArchives);
    c.Check("CheckBoxConvertPW", s.ConversionPassword);
    c.Check("CheckBoxConvertVerbose", s.VerboseConversion);
    // Three controls mirror one setting. Setting one runs no handler that could update the others,
    // so each needs its own entry.
    for (const char* name : {"CheckBoxAutoOpen", "pmopenout", "mtoggleop"})
        c.Check(name, s.OpenOutputWhenDone);
    c.Check("CheckBoxAutoBrowse", s.BrowseOutputWhenDone);
    c.Check("CheckBoxAutoTest", s.TestAfterArchiving);
    c.Check("CheckBoxCloseTessaro", s.AutoCloseWhenDone);
    c.Check("CheckBoxSkipenc", s.SkipEncryptionTest);
    c.Check("CheckBoxNameAsParentFolder", s.NameAfterParentFolder);
    c.Check("CheckBoxShowHints", s.ShowHints);
    c.Check("CheckBoxDeleteInputExt", s.DeleteAfterExtraction);
    // The list of deletion modes is shown under the same condition that checks the box above: a
    // value of exactly 1.
    c.Visible("cbDeleteInputModeExt", s.DeleteAfterExtraction == 1);
    c.Check("CheckBoxDeleteInputAdd", s.DeleteAfterArchiving);
    c.Visible("cbDeleteInputModeAdd", s.DeleteAfterArchiving == 1);
    c.Check("CheckBoxDragDrop", s.NativeDragDrop);
    c.Enabled("ComboBoxDrag", s.NativeDragDrop != 0);
    c.Check("CheckBoxEditArchives", s.SyncPreviewedFiles);
    c.Check("CheckBoxIgnorePaths", s.IgnorePathsOnOpen);
    c.Check("cbautoclosesingleextract", s.CloseAfterExtraction);
    c.Check("CheckBoxIgnoreDisp", s.IgnorePathsOnDisplayed);
    c.Check("CheckBoxIgnoreSel", s.IgnorePathsOnSelected);
    c.Check("CheckBoxExtAnd", s.ExtractAndOpenWithMenu);
    for (const char* name : {"CheckBoxSmartFolder", "CheckBoxIntDir", "pmqnointdir"})
        c.Check(name, s.RemoveLoneTopFolder);
    c.Check("CheckBoxsni", s.StoreNtSecurity);
    c.Check("CheckBoxsniExt", s.StoreNtSecurity);
    c.Check("CheckBoxsns", s.StoreAltStreams);
    c.Check("CheckBoxsnsExt", s.StoreAltStreams);
    c.Check("CheckBoxsnh", s.StoreHardLinks);
    c.Check("CheckBoxsnl", s.StoreSymLinks);
    c.Check("CheckBoxstl", s.SevenZipTimeFromNewest);
    c.Check("CheckBoxssp", s.SevenZipKeepAccessTime);
    c.Check("CheckBoxsnzExt", s.PropagateZoneId);
    c.Check("CheckBoxZstdErrPolicy", s.ZstdKeepDamaged);
    c.Check("cbtimecreated", s.StoreExtraTimestamps);
    c.Check("cbcratio", s.ProgressShows);
    c.Check("CheckBoxBrotli", s.BrotliLargeWindow);
    c.Check("CheckBoxZstd", s.ZstdLongWindow);
    // The ZPAQ boxes' handlers enable the other ZPAQ options.
    c.Check("CheckBoxzpaqall", s.ZpaqExtractOption[1]);
    // Must come after the box's check, since the handler works from the state the box has by then.
    // The same pairing repeats for the next two boxes.
    c.Handler("CheckBoxzpaqall");
    c.Check("CheckBoxzpaqfull", s.ZpaqFullPaths);
    c.Handler("CheckBoxzpaqfull");
    c.Check("CheckBoxzpaqabsolute", s.ZpaqExtractOption[2]);
    c.Handler("CheckBoxzpaqabsolute");
    c.Check("CheckBoxzpaqforce", s.ZpaqExtractOption[3]);
    c.Check("CheckBoxBrowseNotVerbose", s.SevenZipQuietLog);
    c.Check("CheckBoxSkipDel", s.SkipLockedFiles);
    c.Check("CheckBoxLimitKFSize", s.KeyfileSizeLimit);
    c.Check("CheckBox7zunrar5", s.SevenZipUnrar5);
    c.Check("CheckBoxParams", s.ProcessModeSetting);
    c.Check("CheckBoxBackground", s.BackgroundSmallTasks);
    c.Check("CheckBoxLog", s.KeepTaskLog);
    c.Check("CheckBoxMetacharacters", s.MetacharacterMode);
    c.Check("CheckBoxExtrac32", s.UseExtrac32);
    c.Check("CheckBoxEnumd", s.EnumerateInputFolders);
    c.Check("cbRAR", s.RarAsCustom);
    c.Check("cbRAR5", s.RarFormat5);
    c.Check("cbRARBLAKE2", s.RarBlake2);
    c.Check("cbRARmanual", s.ManualRarBinary);
    c.Check("cbRARsfx", s.RarSfx);
    c.Check("cbRARsolid", s.RarSolid);
    c.Check("cbRARrr", s.RarRecovery);
    c.Check("cbRARrv", s.RarRecoveryVolumesOn);
    c.Check("cbRARsaveopen", s.RarOpenFiles);
    c.Check("cbRARsavesecurity", s.RarNtSecurity);
    c.Check("cbRARsavestreams", s.RarAltStreams);
    c.Check("cbRARlock", s.RarLock);
    c.Check("cbEncExtension", s.EncSuffix);
    // The two TAR pipe settings are not read in this function; the window's routine puts them into
    // their controls at this point.
    c.Run(ControlRoutine::TarPipeOptions);
    c.Check("CheckBoxDate", s.TimestampSuffix);
    c.Check("cbCustomExtension", s.CustomExtensionOn);
    c.Check("CheckBoxArchiveHistory", s.KeepRecentHistory);
    c.Check("CheckBoxShowVolatile", s.ShowVolatileOptions);
    c.Check("CheckBoxAutoOpenTar", s.OpenInnerTar);
    c.Check("cbqdup", s.QuickDeduplication);
    c.Check("cbshowhidden", s.ShowHiddenItems, true);
    c.Check("mshowhidden", s.ShowHiddenItems, true);
    c.Check("CheckBoxAutoExtTar", s.ExtractInnerTar);
    c.Check("CheckBoxAutoExtTarConvert", s.ConvertInnerTar);
    c.Check("CheckBoxNoConf", s.NoDeleteConfirmation);
    c.Check("CheckBoxzipxswitch", s.ZipxExtension);
    c.Check("CheckBoxAC", s.ConversionInteractive);
    c.Check("CheckBoxForceOpen", s.OpenDamagedArchives);
    c.Check("CheckBoxForceEdit", s.NonCanonicalEdit);
    c.Check("CheckBoxExcludeEF", s.SevenZipExcludeEmptyFolders);
    c.Check("CheckBoxUTC", s.SevenZipUtcTimes);
    c.Check("mprofileimmediate", s.RunPresetImmediately);
    c.Check("CheckBoxForceLayout", s.LoadLayoutAtStart);
    c.Check("CheckBoxForceBrowse", s.BrowseNonCanonical);
    c.Check("CheckBoxForceConvert", s.ConvertNonCanonical);
    c.Check("CheckBoxEncoding", s.NameEncoding);
    c.Check("CheckBoxnetworkinfo", s.RemoteVolumeInfo);
    c.Check("CheckBoxWindowStatus", s.SaveWindowState);
    c.Check("CheckBoxExtNotArchives", s.ExtractNonArchiveTypes);
    c.Check("CheckBoxExtUnsupported", s.ExtractUnsupportedTypes);
    c.Check("CheckBoxExtUnsupportedTessaro", s.ForceExtractUnsupported);
    for (const char* name : {"CheckBoxFolder", "pmqenewfolder", "mtogglenew"})
        c.Check(name, s.ExtractToNewFolder);
    c.Check("CheckBoxzcopy", s.RestartableCopy);
    c.Check("CheckBoxParallelArchiving", s.ParallelJobs);
}

// Adds states that are derived from a setting instead of copied from it: menu marks, enabled and
// visible flags, recent-list captions and output-folder captions.
void AddDependentStates(ControlList& c, const Settings& s, const LanguageState& language) {
    // Styles 0 and 1 pass through and every higher value becomes 2, so a stored 7 still selects a
    // button of the group.
    const int browserStyle = s.ArchiveBrowserStyle <= 1 ? s.ArchiveBrowserStyle : 2;
    c.Index("RadioGroupBrowser", browserStyle);
    const char* const policies[] = {"pmqen1", "pmqen2", "pmqen3", "pmqen4", "pmqen5"};
    // Makes the five menu items act as one choice: policy 0 checks pmqen1, policy 4 checks pmqen5,
    // and a value above 4 checks none.
    for (int i = 0; i < 5; ++i)
        c.Check(policies[i], s.SevenZipOverwritePolicy == i ? 1 : 0);
    c.Check("pmqenopath", s.SevenZipAltAction);
    c.Enabled("cbExtEvForHow", s.ExtractAllMode != 0);
    c.Enabled("editExtEvForWhat", s.ExtractAllMode != 0);
    c.Enabled("editExtEvForSec", s.RunConfirmMode != 3);
    c.Visible("EditEncoding", s.ZipNameCharset == 3);

    // The recent lists: empty captions are hidden.
    for (size_t i = 0; i < 8; ++i) {
        // The arrays count from 0 but the menu names from 1, so RecentArchives[0] goes to mRecent1
        // and RecentFolders[0] to mRecent1f.
        const std::string n = std::to_string(i + 1);
        // Holds pointers to the captions to avoid copying the strings; they point into the
        // settings, which outlive the loop.
        const std::pair<std::string, const std::string*> captions[] = {
            {"mRecent" + n, &s.RecentArchives[i]},
            {"mRecent" + n + "f", &s.RecentFolders[i]},
            {"pcustom" + n, &s.RecentCustomExecutables[i]},
            {"pmshist" + n, &s.SearchHistory[i]}};
        for (const auto& [name, caption] : captions) {
            c.Add(name, Kind::Text, 0, *caption);
            c.Add(name, Kind::Visible, caption->empty() ? 0 : 1);
        }
    }
    // Has to follow the loop, because the routine copies the captions and visibility the original
    // menus have just received.
    c.Run(ControlRoutine::RecentArchiveMenus);

    // Two levels of dependency: the second box is usable when unsupported types are extracted, and
    // the custom control only if that box is also not set. With both settings at 1 the box is
    // enabled and CompressionCustomExt is not.
    if (s.ExtractUnsupportedTypes == 1) {
        c.Enabled("CheckBoxExtUnsupportedTessaro", true);
        c.Enabled("CompressionCustomExt", s.ForceExtractUnsupported != 1);
    } else {
        c.Enabled("CheckBoxExtUnsupportedTessaro", false);
        c.Enabled("CompressionCustomExt", false);
    }

    // One row per output folder: its path, the number of the operation's text and the controls
    // that show it. The path is a reference into the settings, so the rows must not outlive this
    // call.
    const struct {
        const std::string& path;
        int operation;
        std::vector<const char*> names;
    } outputs[] = {
        {s.DefaultExtractOutput, 936, {"mdefaultextract", "pmusedefault", "lsetdefaultout_ext"}},
        {s.DefaultArchiveOutput, 818, {"mdefaultarchive", "lsetdefaultout_arc"}}};
    for (const auto& output : outputs) {
        // Without a path the caption is text 936 or 818, " > " and text 249. With a path such as
        // /out it ends in text 664, a space and /out.
        const std::string caption =
            output.path.empty() ? TextOf(language, output.operation) + " > " + TextOf(language, 249)
                                : TextOf(language, output.operation) + " > " +
                                      TextOf(language, 664) + " " + output.path;
        for (const char* name : output.names) {
            c.Text(name, caption);
            c.Add(name, Kind::Checked, output.path.empty() ? 0 : 1);
        }
    }
}

} // namespace

// Any value other than 1 clears the archive and folder lists in the settings themselves. The
// recent custom executables and the search history are left as they are.
void ClearRecentListsWithoutHistory(Settings& settings) {
    if (settings.KeepRecentHistory == 1) return;
    settings.RecentArchives.fill({});
    settings.RecentFolders.fill({});
}

std::vector<ControlValue> ComposeOptionsControls(const Settings& settings,
                                                 const LanguageState& language) {
    ControlList c;
    AddLists(c, settings);
    AddTexts(c, settings);
    AddChecks(c, settings);
    AddDependentStates(c, settings, language);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // vector would be copied.
    return std::move(c.values);
}

// Sets the switch and the threshold but leaves VirtualModeOption alone. Choices 0 and 3 give the
// same state, on above 8 thousand rows, and differ in the return value: true for 0, false for 3.
bool ApplyVirtualModeOption(Settings& settings, int32_t option) {
    // Indexed by the choice; slot 0 is the default. The 0 in slot 1 means always, while the 0 in
    // slot 5 goes with the switch being off.
    static constexpr int32_t kThresholds[] = {8, 0, 4, 8, 16, 0};
    const bool known = option >= 1 && option <= 5;
    settings.VirtualModeOn = option != 5;
    // Unknown choices are mapped to slot 0 before indexing, so -3 or 9 cannot read outside the
    // table and yields 8 with the switch on.
    settings.VirtualModeThreshold = kThresholds[known ? option : 0];
    return !known;
}
