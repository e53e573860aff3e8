/*
 * Copies the option controls of the archive and extract pages into in-memory snapshots and later
 * puts them back, which drops changes made in between. Reading walks a fixed list of control names
 * and also keeps paths, levels and method names that live in the settings. Applying does nothing
 * until a snapshot was taken; it then works through Restorer in a hand-written order, where a
 * choice and its reader come before the fields that depend on it. Both pages share one saved copy
 * of the recent custom commands, so reading either page replaces it.
 */
#include "options/OptionReaders.h"

namespace {

// The archive page's controls in the snapshot, in the order they are taken.
const char* const kArchiveFields[] = {"mdefaultarchive",
                                      "cbType",
                                      "cbAdvfAdd",
                                      "CheckBoxEnumd",
                                      "cbRAR",
                                      "cbRAR5",
                                      "comboRARdict",
                                      "cbRARBLAKE2",
                                      "cbRARsfx",
                                      "cbRARsolid",
                                      "cbRARrr",
                                      "seRARrr",
                                      "cbRARrv",
                                      "seRARrv",
                                      "cbRARsaveopen",
                                      "cbRARsavesecurity",
                                      "cbRARsavestreams",
                                      "cbRARlastmodtime",
                                      "cbRARlock",
                                      "cbEncExtension",
                                      "CheckBoxDate",
                                      "cbCustomExtension",
                                      "EditCustomExtension",
                                      "CheckBoxConvertPW",
                                      "CheckBoxConvertVerbose",
                                      "cbSplit",
                                      "SpinEditSplit",
                                      "ComboBoxSplit",
                                      "cbDeleteInputModeAdd",
                                      "CheckBoxDeleteInputAdd",
                                      "ComboBox7zLevel",
                                      "ComboBox7zMethod",
                                      "ComboBox7zDictionary",
                                      "ComboBox7zWord",
                                      "ComboBox7zPasses",
                                      "ComboBox7zSolid",
                                      "CheckBoxSolidExtension",
                                      "CheckBox7zOF",
                                      "CheckBoxsnoi",
                                      "CheckBoxsnon",
                                      "CheckBox7zSFX",
                                      "CheckBoxsni",
                                      "CheckBoxsns",
                                      "CheckBoxsnh",
                                      "CheckBoxsnl",
                                      "CheckBoxstl",
                                      "CheckBoxssp",
                                      "CheckBoxBrotli",
                                      "CheckBoxZstd",
                                      "RadioGroup7zSFX",
                                      "ComboBox7zFun",
                                      "ComboBox7zThreads",
                                      "ComboBox7zMemuse",
                                      "Edit7zOpt",
                                      "CheckBoxMailAdd",
                                      "CheckBoxMailKeep",
                                      "ComboBox7zalgo",
                                      "ComboBox7zPaths",
                                      "ComboBoxTAR",
                                      "ComboBoxTARTS",
                                      "RadioGroupQuad",
                                      "CheckBoxQuadMax",
                                      "ComboBoxPAQLevel",
                                      "ComboBoxPAQThreads",
                                      "RadioGroupPaq",
                                      "ComboBoxUPX",
                                      "CheckBoxUPXStrip",
                                      "CheckBoxUPXBackup",
                                      "ComboBoxARCLevel",
                                      "ComboBoxArcSolid",
                                      "CheckBoxARCrr",
                                      "CheckBoxARCabs",
                                      "CheckBoxARCsfx",
                                      "ComboBoxArcSfx",
                                      "ComboBoxARCFun",
                                      "EditOParc",
                                      "ComboBoxARCalgo",
                                      "ComboBoxSplitAlgo",
                                      "ComboBoxKIVLevel",
                                      "ComboBoxKIVObj",
                                      "ComboBoxKIVVol",
                                      "ComboBoxKIVStream",
                                      "ComboBoxKIVKDFw",
                                      "ComboBoxKIVKDF",
                                      "EditNameCustom",
                                      "EditExtensionCustom",
                                      "EditOPcustom",
                                      "ComboBoxArchiveCustom"};

// The extract page's names. A name added here is only stored; ApplyExtractOptionsToGui spells out
// its own names and must be given the new one too, or the saved value never returns to the page.
const char* const kExtractFields[] = {"CheckBoxrelative",        "CheckBoxFolder",
                                      "mdefaultextract",         "ComboBoxActionExtract",
                                      "ComboBoxOverwrite",       "cbDeleteInputModeExt",
                                      "CheckBoxDeleteInputExt",  "cbAdvfExt",
                                      "ComboBoxActionArc",       "ComboBoxOverwriteARC",
                                      "CheckBoxExtActionAdv",    "CheckBoxExtNotArchives",
                                      "CheckBoxsniExt",          "CheckBoxsnsExt",
                                      "CheckBoxsnzExt",          "CheckBoxZstdErrPolicy",
                                      "CheckBoxzpaqall",         "CheckBoxzpaqfull",
                                      "CheckBoxzpaqabsolute",    "CheckBoxzpaqforce",
                                      "CheckBoxExtUnsupported",  "CheckBoxExtUnsupportedTessaro",
                                      "ComboBoxArchivePathsExt", "EditNameCustomExt",
                                      "EditCustomParamExt",      "ComboBoxCustomSyntaxExt"};

// Copies all four value fields whatever the kind of control, so one snapshot type serves check
// boxes, lists, number fields and texts; the restore step picks the field that matters for the
// control.
SnapshotValue Take(const OptionControls& c, const std::string& name) {
    const OptionControl& control = c.Get(name);
    return SnapshotValue{control.index, control.checked, control.value, control.text};
}

// Puts a level field back into its 8-bit variable; a value that does not fit keeps the variable.
void PutLevel(uint8_t& level, int32_t field) {
    // The snapshot holds levels as 32-bit numbers because a list index can lie outside the 8-bit
    // range. A field of 9 is stored, while -1 or 300 is refused and the current level stays.
    StoreIndex8(level, field);
}

// Sets the controls of one snapshot back, each as the restore order asks.
class Restorer {
public:
    // Keeps references only, so the context and the snapshot's map must outlive the Restorer. Both
    // apply functions meet this by creating it as a local over a snapshot held in the options
    // state.
    Restorer(OptionsContext& context, const std::unordered_map<std::string, SnapshotValue>& fields)
        : context_(context), c_(context.controls()), fields_(fields) {}

    const SnapshotValue& Field(const std::string& name) const {
        // A name that the snapshot lacks yields the defaults: index -1, unchecked, value 0 and
        // empty text. A misspelt name therefore raises no error but resets the control to these
        // values. The object is static because the function returns a reference to it.
        static const SnapshotValue none;
        auto found = fields_.find(name);
        return found == fields_.end() ? none : found->second;
    }
    // A check box: its own handler runs when its state changes.
    void Check(const std::string& name) { c_.SetChecked(name, Field(name).checked); }
    // A check box, then its reader.
    void CheckAndRead(const std::string& name) {
        Check(name);
        // Runs the reader even when the saved state equals the current one, where setting the box
        // alone triggers nothing. When the state did change, the handler runs a second time, so
        // handlers used this way must tolerate a repeat.
        c_.RunHandler(name);
    }
    // A list or radio group; a radio group runs its handler when the index changes.
    void Index(const std::string& name) { c_.SetIndex(name, Field(name).index); }
    void IndexAndRead(const std::string& name) {
        Index(name);
        // A radio group has already run its handler if the index changed, so a second run is left
        // out here. Other kinds do not run theirs on SetIndex and need the explicit call.
        if (c_.Get(name).kind != OptionKind::Radio) c_.RunHandler(name);
    }
    void Value(const std::string& name) { c_.SetValue(name, Field(name).value); }
    void Text(const std::string& name) { c_.SetText(name, Field(name).text); }

private:
    OptionsContext& context_;
    OptionControls& c_;
    const std::unordered_map<std::string, SnapshotValue>& fields_;
};

// Builds one caption and gives it to each menu and to the label, so they cannot disagree. With
// page 818 and the path "/out" in use, the caption is text 818, " > ", text 664 and " /out";
// without the default path it is text 818, " > " and text 249. The path must already be the
// restored one when this is called.
void SetDefaultOutputMenus(OptionsContext& context, int page, bool useDefault,
                           const std::string& path, std::initializer_list<const char*> menus,
                           const char* label) {
    auto& c = context.controls();
    const std::string caption = useDefault
                                    ? context.Text(page) + " > " + context.Text(664) + " " + path
                                    : context.Text(page) + " > " + context.Text(249);
    for (const char* menu : menus) {
        c.SetChecked(menu, useDefault);
        c.SetText(menu, caption);
    }
    c.SetText(label, caption);
}

} // namespace

// Refreshes the archive snapshot from the controls and from the settings that have no control of
// their own in the name list. The early return leaves the previous snapshot, its flag and the
// saved recent commands as they were, so a later restore still goes back to the user's own
// options.
void ReadAddOptions(OptionsContext& context) {
    // While the open archive is updated the page shows that archive's options, not the user's.
    if (context.updatingOpenArchive) return;
    const auto& c = context.controls();
    const Settings& s = context.settings;
    ArchivePageSnapshot& snap = context.options.archiveSnapshot;
    snap.controls.clear();
    for (const char* name : kArchiveFields)
        snap.controls[name] = Take(c, name);
    snap.defaultOutputPath = s.DefaultArchiveOutput;
    snap.sevenZipLevel = s.SevenZipLevel;
    snap.xzLevel = s.XzLevel;
    snap.bzip2Level = s.Bzip2Level;
    snap.gzLevel = s.GzLevel;
    snap.zipLevel = s.ZipLevel;
    snap.sevenZipMethod = s.SevenZipMethod;
    snap.zipMethod = s.ZipMethod;
    // The common level list shows the level of the chosen format only.
    const int shownLevel = c.Index("cbLevel");
    // For the format now chosen, the list is more current than the stored variable. With backend
    // key "BROTLI", the list at 6 and BrotliLevel at 3, the snapshot keeps 6 for Brotli and takes
    // the Zstandard level from its setting.
    snap.brotliLevel = context.backendKey == "BROTLI" ? shownLevel : s.BrotliLevel;
    snap.zstdLevel = context.backendKey == "ZSTD" ? shownLevel : s.ZstdLevel;
    // "CUSTOM" alone is not enough, since the level list belongs to RAR only while the RAR box is
    // checked and RAR is available. If one of the three conditions fails, the stored RarLevel is
    // kept.
    const bool rarShown =
        context.backendKey == "CUSTOM" && c.Checked("cbRAR") && context.rarAvailable;
    snap.rarLevel = rarShown ? shownLevel : s.RarLevel;
    context.options.savedRecentCustomCommands = s.RecentCustomExecutables;
    context.options.archiveSnapshotTaken = true;
}

// Puts the archive page back from its snapshot. The order matters: setting a list index does not
// run its reader, so each choice is followed by an explicit call where one is needed, and
// dependent fields come after it. Moving a dependent field ahead of its choice lets that choice's
// routine overwrite the restored value.
void ApplyAddOptionsToGui(OptionsContext& context) {
    // Before the first snapshot there is nothing to return to.
    if (!context.options.archiveSnapshotTaken) return;
    auto& c = context.controls();
    Settings& s = context.settings;
    const ArchivePageSnapshot& snap = context.options.archiveSnapshot;
    Restorer r(context, snap.controls);

    // This box is not part of the snapshot, so it ends up cleared after a restore whatever its
    // state was when the page was read.
    c.SetChecked("CheckBoxAutoHaltA", false);
    // The path goes back into the settings first because the next call builds its caption from it.
    // That call also sets the check mark of mdefaultarchive, which is why no separate Check for it
    // follows.
    s.DefaultArchiveOutput = snap.defaultOutputPath;
    SetDefaultOutputMenus(context, 818, r.Field("mdefaultarchive").checked, s.DefaultArchiveOutput,
                          {"mdefaultarchive"}, "lsetdefaultout_arc");
    r.Index("cbType");
    // The format comes before the format-specific fields. Its routine can set up panels and lists
    // for the chosen format, and indexes restored earlier could be lost in that work.
    ApplyFormatChoice(context);

    r.Check("cbAdvfAdd");
    for (const char* name :
         {"CheckBoxEnumd", "cbEncExtension", "CheckBoxDate", "cbCustomExtension"})
        r.CheckAndRead(name);
    r.Text("EditCustomExtension");

    for (const char* name : {"CheckBoxConvertVerbose", "CheckBoxConvertPW"}) {
        r.CheckAndRead(name);
        // Visibility follows the present state of CheckBoxConvert, which the snapshot does not
        // hold, while the check marks of these two boxes come from the snapshot.
        c.SetVisible(name, c.Checked("CheckBoxConvert"));
    }

    r.Index("cbSplit");
    r.Value("SpinEditSplit");
    r.Index("ComboBoxSplit");
    // Runs once after all three split fields are in place, so that it works on the complete saved
    // choice and not on a mix of old and restored values.
    ApplySplitChoice(context);

    // These go through PutLevel because the snapshot may have taken its number straight from the
    // level list. If no item was selected and the index was -1, the variable keeps its present
    // level and does not wrap round to 255.
    PutLevel(s.BrotliLevel, snap.brotliLevel);
    PutLevel(s.RarLevel, snap.rarLevel);
    PutLevel(s.ZstdLevel, snap.zstdLevel);
    PutLevel(s.SevenZipLevel, snap.sevenZipLevel);
    PutLevel(s.XzLevel, snap.xzLevel);
    PutLevel(s.Bzip2Level, snap.bzip2Level);
    PutLevel(s.GzLevel, snap.gzLevel);
    PutLevel(s.ZipLevel, snap.zipLevel);
    s.SevenZipMethod = snap.sevenZipMethod;
    s.ZipMethod = snap.zipMethod;

    r.Index("ComboBox7zLevel");
    context.services.StoreLevelForFormat();
    r.Index("ComboBox7zMethod");
    // The method's routine runs before the dictionary, word, passes and solid indexes are set,
    // because the choices in those lists depend on the method. The level is restored still earlier
    // for the same reason.
    ApplySevenZipMethodChoice(context);
    for (const char* name :
         {"ComboBox7zDictionary", "ComboBox7zWord", "ComboBox7zPasses", "ComboBox7zSolid"})
        r.Index(name);

    for (const char* name :
         {"CheckBoxSolidExtension", "CheckBox7zOF", "CheckBoxsnoi", "CheckBoxsnon"})
        r.CheckAndRead(name);
    r.Check("CheckBox7zSFX");
    for (const char* name : {"CheckBoxsni", "CheckBoxsns", "CheckBoxsnh", "CheckBoxsnl",
                             "CheckBoxstl", "CheckBoxssp", "CheckBoxBrotli", "CheckBoxZstd"})
        r.CheckAndRead(name);

    r.Index("RadioGroup7zSFX");
    r.Index("ComboBox7zFun");
    // The other two action lists only show the index of ComboBox7zFun.
    c.SetIndex("cbAct", c.Index("ComboBox7zFun"));
    c.SetIndex("ComboBoxArchiveActUpdate", c.Index("ComboBox7zFun"));
    r.IndexAndRead("ComboBox7zThreads");
    r.IndexAndRead("ComboBox7zMemuse");
    r.Text("Edit7zOpt");

    r.Check("CheckBoxMailAdd");
    r.CheckAndRead("CheckBoxMailKeep");
    // The handler of CheckBoxMailAdd runs again at the end, when both mail boxes hold their saved
    // states. Its possible first run, on the change of the box, still saw the old
    // CheckBoxMailKeep.
    c.RunHandler("CheckBoxMailAdd");

    r.Index("ComboBox7zalgo");
    // ComboBox7zalgo is a list whose index is set silently, so the cipher choice has to be applied
    // by hand.
    ApplyArchiveCipherChoice(context);
    for (const char* name : {"ComboBox7zPaths", "ComboBoxTAR", "ComboBoxTARTS"})
        r.Index(name);

    r.Index("RadioGroupQuad");
    // The explicit call also covers an unchanged index, for which the radio group runs no handler.
    // It precedes CheckBoxQuadMax so that the saved check mark is set after the variant's own
    // changes.
    ApplyQuadVariantChoice(context);
    r.CheckAndRead("CheckBoxQuadMax");
    r.IndexAndRead("ComboBoxPAQLevel");
    r.IndexAndRead("ComboBoxPAQThreads");
    r.Index("RadioGroupPaq");
    ApplyPaqVariantChoice(context);

    r.Index("ComboBoxUPX");
    r.Check("CheckBoxUPXStrip");
    r.Check("CheckBoxUPXBackup");

    r.IndexAndRead("ComboBoxARCLevel");
    r.IndexAndRead("ComboBoxArcSolid");
    for (const char* name : {"CheckBoxARCrr", "CheckBoxARCabs", "CheckBoxARCsfx"})
        r.CheckAndRead(name);
    r.Index("ComboBoxArcSfx");
    r.Index("ComboBoxARCFun");
    // The function choice is applied before the free option text is set, so the saved text in
    // EditOParc is the last one written.
    ApplyArcFunctionChoice(context);
    r.Text("EditOParc");
    r.IndexAndRead("ComboBoxARCalgo");

    for (const char* name : {"ComboBoxSplitAlgo", "ComboBoxKIVLevel", "ComboBoxKIVObj",
                             "ComboBoxKIVVol", "ComboBoxKIVStream", "ComboBoxKIVKDFw"})
        r.IndexAndRead(name);
    r.Index("ComboBoxKIVKDF");
    // ComboBoxKIVKDFw was restored in the loop above, so both key derivation fields already hold
    // their saved values when this choice is applied.
    ApplyKdfChoice(context);

    r.CheckAndRead("cbRAR");
    r.CheckAndRead("cbRAR5");
    // The dictionary index follows the handlers of cbRAR and cbRAR5, so nothing they do to this
    // list can displace the saved index.
    r.IndexAndRead("comboRARdict");
    for (const char* name : {"cbRARBLAKE2", "cbRARsfx", "cbRARsolid", "cbRARrr"})
        r.CheckAndRead(name);
    r.Value("seRARrr");
    // The number field is set first and its handler then run by hand, so the reader takes the
    // restored number. The seRARrv pair below works the same way.
    c.RunHandler("seRARrr");
    r.CheckAndRead("cbRARrv");
    r.Value("seRARrv");
    c.RunHandler("seRARrv");
    for (const char* name : {"cbRARsaveopen", "cbRARsavesecurity", "cbRARsavestreams"})
        r.CheckAndRead(name);
    r.IndexAndRead("cbRARlastmodtime");
    r.CheckAndRead("cbRARlock");

    r.Text("EditNameCustom");
    r.Text("EditExtensionCustom");
    r.Text("EditOPcustom");
    // This list comes after the three texts, so its handler finds the restored name, extension and
    // parameters.
    r.IndexAndRead("ComboBoxArchiveCustom");

    r.IndexAndRead("cbDeleteInputModeAdd");
    r.CheckAndRead("CheckBoxDeleteInputAdd");

    // The settings must hold the saved lines before the service is told of them. As the copy is
    // shared, these are the lines of the last page read, which may be the extract page even though
    // the rest comes from the archive snapshot.
    s.RecentCustomExecutables = context.options.savedRecentCustomCommands;
    context.services.RecentCustomCommandsRestored();
}

// Rebuilds the extract snapshot on each call and marks it as taken at the end. Levels and methods
// are absent because only the default output path and the recent commands are kept here besides
// the controls.
void ReadExtractOptions(OptionsContext& context) {
    const auto& c = context.controls();
    ExtractPageSnapshot& snap = context.options.extractSnapshot;
    snap.controls.clear();
    for (const char* name : kExtractFields)
        snap.controls[name] = Take(c, name);
    snap.defaultOutputPath = context.settings.DefaultExtractOutput;
    context.options.savedRecentCustomCommands = context.settings.RecentCustomExecutables;
    context.options.extractSnapshotTaken = true;
}

// Puts the extract page back from its snapshot, running a reader after the value wherever an
// option must follow its control. CheckBoxAutoHaltE is outside the snapshot and is cleared.
void ApplyExtractOptionsToGui(OptionsContext& context) {
    // Before the first snapshot there is nothing to return to.
    if (!context.options.extractSnapshotTaken) return;
    auto& c = context.controls();
    Settings& s = context.settings;
    const ExtractPageSnapshot& snap = context.options.extractSnapshot;
    Restorer r(context, snap.controls);

    c.SetChecked("CheckBoxAutoHaltE", false);
    r.CheckAndRead("CheckBoxFolder");
    r.CheckAndRead("CheckBoxrelative");
    s.DefaultExtractOutput = snap.defaultOutputPath;
    // One saved check mark drives two menu items. Only mdefaultextract is in the snapshot;
    // pmusedefault receives the same state and caption here, so the two stay in step.
    SetDefaultOutputMenus(context, 936, r.Field("mdefaultextract").checked, s.DefaultExtractOutput,
                          {"mdefaultextract", "pmusedefault"}, "lsetdefaultout_ext");

    for (const char* name : {"ComboBoxActionExtract", "ComboBoxOverwrite", "cbDeleteInputModeExt"})
        r.IndexAndRead(name);
    r.CheckAndRead("CheckBoxDeleteInputExt");
    r.Check("cbAdvfExt");

    for (const char* name : {"ComboBoxActionArc", "ComboBoxOverwriteARC", "CheckBoxExtActionAdv"})
        r.IndexAndRead(name);
    for (const char* name : {"CheckBoxExtNotArchives", "CheckBoxsniExt", "CheckBoxsnsExt",
                             "CheckBoxsnzExt", "CheckBoxZstdErrPolicy"})
        r.CheckAndRead(name);
    for (const char* name :
         {"CheckBoxzpaqall", "CheckBoxzpaqfull", "CheckBoxzpaqabsolute", "CheckBoxzpaqforce"})
        r.CheckAndRead(name);
    for (const char* name : {"CheckBoxExtUnsupported", "CheckBoxExtUnsupportedTessaro"})
        r.CheckAndRead(name);

    // The remaining fields are only set and no reader is called for them, so code that needs their
    // values has to take them from the controls.
    r.Index("ComboBoxArchivePathsExt");
    r.Text("EditNameCustomExt");
    r.Text("EditCustomParamExt");
    r.Index("ComboBoxCustomSyntaxExt");

    s.RecentCustomExecutables = context.options.savedRecentCustomCommands;
    context.services.RecentCustomCommandsRestored();
}
