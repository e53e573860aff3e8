/*
 * Builds the starting state of the option controls: their kind, item texts, default choice, and
 * whether they are shown and enabled. Small helpers each make one OptionControl, the two Add
 * functions store them by name in the set they are handed, and MakeOptionControls chains both with
 * the task page's controls and returns the result. Defaults are positions in the item lists, so
 * inserting or reordering items changes what a default means. The two Add functions only store
 * state: they attach no handlers, and storing a control runs none.
 */
#include "options/OptionControlTables.h"

#include "options/OptionReaders.h"
#include "options/TaskPageRules.h"

namespace {

using Items = std::vector<std::string>;

// The index stays -1 and the items stay empty, so only the checked flag carries a value.
OptionControl Check(bool on) {
    OptionControl control;
    control.kind = OptionKind::Check;
    control.checked = on;
    return control;
}

// A default that does not fit its list selects nothing: index 0 on an empty list becomes -1. A
// negative index is kept as given.
OptionControl List(Items items, int index) {
    OptionControl control;
    control.kind = OptionKind::List;
    control.items = std::move(items);
    // The size is read from control.items because the parameter was moved from just above. The
    // cast keeps the comparison signed, so that -1 counts as smaller than a size of 0.
    control.index = index < static_cast<int>(control.items.size()) ? index : -1;
    return control;
}

// Goes through List for the same index check and then changes the kind. The kind matters later:
// OptionControls::SetIndex runs the handler of a radio group but not that of a list.
OptionControl Radio(Items items, int index) {
    OptionControl control = List(std::move(items), index);
    control.kind = OptionKind::Radio;
    return control;
}

// The value is stored without being clamped, so a default has to lie within its own range;
// clamping starts with the first SetValue.
OptionControl Spin(int64_t value, int64_t minimum, int64_t maximum) {
    OptionControl control;
    control.kind = OptionKind::Spin;
    control.value = value;
    control.minimum = minimum;
    control.maximum = maximum;
    return control;
}

OptionControl Edit() {
    OptionControl control;
    control.kind = OptionKind::Edit;
    return control;
}

// The defaults of OptionControl already describe a plain control: enabled, visible, with no value.
// Registering one lets code enable, hide or retext a label or panel by name.
OptionControl Plain() {
    return OptionControl{};
}

// Takes a copy and returns it, so it can wrap another helper in place, as in Hidden(Check(false)).
// A hidden control keeps its value, and reads by name still return it.
OptionControl Hidden(OptionControl control) {
    control.hidden = true;
    return control;
}

// Only the enabled flag changes. The setters of OptionControls do not test it, so code can still
// change the value of a disabled control.
OptionControl Disabled(OptionControl control) {
    control.enabled = false;
    return control;
}

// Shared by cbAct, ComboBoxArchiveActUpdate and ComboBox7zFun, so an index means the same action
// in the three of them. ComboBoxARCFun spells out the first three texts itself.
const Items kActions = {"new archive", "add (if archive exists)", "update (if archive exists)",
                        "Update only files already in archive", "Synchronize archive with disk"};
const Items kDeleteModes = {"Move to Recycle Bin", "Quick delete", "Zero delete", "Secure delete"};
// The three users of this list pick their defaults by position: 4 is SHA-3 256, 11 is CRC32 and 13
// is none. A new entry in the middle would shift the defaults behind it.
const Items kChecks = {"WHIRLPOOL", "SHA-3 512", "SHA512",     "BLAKE2B", "SHA-3 256",
                       "SHA256",    "BLAKE2S",   "RIPEMD-160", "SHA1",    "MD5",
                       "CRC64",     "CRC32",     "Adler32",    "none"};
// The six possible orders of three parts (3 * 2 * 1). The archive and the extract page both start
// at index 1, "parameters, output, input".
const Items kCustomOrders = {"parameters, input, output", "parameters, output, input",
                             "input, parameters, output", "input, output, parameters",
                             "output, parameters, input", "output, input, parameters"};
const Items kPaths = {"Relative paths", "Full paths", "Absolute paths"};

} // namespace

const std::vector<std::string>& ArchiveFormatItems() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialization. The lists above are namespace constants and give no such guarantee to other
    // source files.
    static const Items items = {"7Z",
                                "ARC",
                                "Brotli",
                                "BZip2",
                                "Custom",
                                "GZip",
                                "KIV",
                                "QUAD/BALZ/BCM",
                                "Self-extracting 7Z",
                                "Self-extracting ARC",
                                "Split",
                                "TAR",
                                "UPX",
                                "WIM",
                                "XZ",
                                "ZIP",
                                "Zstd",
                                "*PAQ"};
    return items;
}

void AddArchiveOptionControls(OptionControls& c) {
    // The output box.
    c.Add("cbType", List(ArchiveFormatItems(), 0));
    // Starts with no items and no selection. Once SetItems has filled it the index is still -1, so
    // a SetIndex has to follow; one made before the filling would be turned back into -1.
    c.Add("cbLevel", List({}, -1));
    c.Add("cbAct", List(kActions, 0));
    c.Add("ComboBoxArchiveActUpdate", List(kActions, 0));
    c.Add("cbSplit", List({"Single volume, do not split", "Custom size", "1.44 MB Floppy Disk",
                           "10 MB attachment", "25 MB attachment", "650 MB CD", "700 MB CD",
                           "4 GB FAT32 file", "4.7 GB DVD", "8.5 GB DVD DL", "25 GB Blu-Ray",
                           "50 GB Blu-Ray DL", "100 GB Blu-Ray XL3", "128 GB Blu-Ray XL4"},
                          0));
    // Together with the unit below, whose index 2 is MB, this starts at 100 MB.
    c.Add("SpinEditSplit", Hidden(Spin(100, 1, 1000000000)));
    c.Add("ComboBoxSplit", Hidden(List({"Byte", "KB", "MB", "GB"}, 2)));
    c.Add("CheckBoxMailAdd", Check(false));
    c.Add("CheckBoxMailKeep", Hidden(Check(false)));
    c.Add("CheckBoxDeleteInputAdd", Check(false));
    c.Add("cbDeleteInputModeAdd", Hidden(List(kDeleteModes, 0)));
    c.Add("CheckBoxConvertPW", Hidden(Check(false)));
    c.Add("CheckBoxConvertVerbose", Hidden(Check(false)));
    for (const char* perTask :
         {"CheckBoxConvert", "CheckBoxSeparate", "CheckBoxTarBefore", "CheckBoxSameArc"})
        c.Add(perTask, Check(false));
    for (const char* name : {"EditAddName", "EditAddFilepath", "EditAddFilename"})
        c.Add(name, Edit());
    c.Add("mdefaultarchive", Plain());
    c.Add("lsetdefaultout_arc", Plain());
    c.Add("ImageSplit", Plain());

    // The advanced sub-page: general options.
    c.Add("cbAdvfAdd", Check(false));
    c.Add("cbEncExtension", Check(false));
    c.Add("CheckBoxDate", Check(false));
    c.Add("cbCustomExtension", Check(false));
    c.Add("EditCustomExtension", Edit());
    c.Add("CheckBoxAutoHaltA", Check(false));

    // The 7z family; the method, dictionary, word and passes lists are filled per format.
    c.Add("ComboBox7zMethod", List({}, -1));
    // Index 2 is "Fast", not "Normal", which stands at 3.
    c.Add("ComboBox7zLevel", List({"Store", "Fastest", "Fast", "Normal", "Maximum", "Ultra"}, 2));
    c.Add("ComboBox7zDictionary", List({}, -1));
    c.Add("ComboBox7zWord", List({}, -1));
    c.Add("ComboBox7zPasses", List({}, -1));
    // Sizes double from 1 MB at index 1 to 64 GB at index 17, so index n up to there means 2^(n-1)
    // MB: index 11 gives 1024 MB, shown as 1 GB. The last two entries are modes, not sizes, and
    // need their own handling.
    c.Add("ComboBox7zSolid",
          List({"Non-solid", "1 MB",  "2 MB",  "4 MB",   "8 MB",
                "16 MB",     "32 MB", "64 MB", "128 MB", "256 MB",
                "512 MB",    "1 GB",  "2 GB",  "4 GB",   "8 GB",
                "16 GB",     "32 GB", "64 GB", "Solid",  "Solid, group by extension"},
               0));
    c.Add("CheckBoxSolidExtension", Check(false));
    c.Add("CheckBox7zSFX", Hidden(Check(false)));
    // The console module by default: this system has no GUI module.
    c.Add("RadioGroup7zSFX", Radio({"Console", "Console (Linux)", "GUI"}, 1));
    c.Add("ComboBox7zFun", List(kActions, 0));
    // "Generic multithreading" is index 1 here but index 0 in ComboBoxPAQThreads, which has no
    // single-thread wording in front. An index cannot be carried from one to the other.
    c.Add("ComboBox7zThreads", List({"No multithreading", "Generic multithreading", "2", "4", "8",
                                     "16", "32", "64", "128", "256"},
                                    1));
    // From index 1 on, the percentage is ten times the index: index 3 is 30%. Index 0 is a word,
    // not a number.
    c.Add("ComboBox7zMemuse",
          List({"Default", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"}, 0));
    c.Add("Edit7zOpt", Edit());
    c.Add("ComboBox7zPaths", List(kPaths, 0));
    c.Add("ComboBox7zalgo",
          List({"AES256", "XChaCha20", "XChaCha20-Poly1305", "AES+XChaCha20-Poly1305",
                "AES+XChaCha20+Ascon", "XChaCha20+AES+AEGIS"},
               0));
    c.Add("ComboBoxTAR", List({"gnu", "pax"}, 0));
    c.Add("ComboBoxTARTS", List({"Windows (100 ns)", "Unix (1 sec)", "Linux (1 ns)"}, 0));
    c.Add("CheckBoxstl", Check(false));
    c.Add("CheckBoxssp", Check(false));
    c.Add("CheckBoxsni", Check(false));
    // This one and CheckBoxsnl start checked, while the other switches of the group start
    // unchecked; the loop-free listing keeps each default visible.
    c.Add("CheckBoxsns", Check(true));
    c.Add("CheckBoxsnh", Check(false));
    c.Add("CheckBoxsnl", Check(true));
    c.Add("CheckBox7zOF", Check(false));
    c.Add("CheckBoxsnoi", Check(false));
    c.Add("CheckBoxsnon", Check(false));

    // The format panels and the parts of them that a format shows or hides.
    for (const char* panel :
         {"Panel7z", "PanelARC", "PanelCustom", "PanelPAQ", "PanelKIV", "PanelQuad", "PanelBrotli",
          "PanelZstd", "PanelUPX", "PanelSplitFile", "PanelKIVOptions", "CompressionCustom",
          "PanelRar", "Label7zEnc", "Subtitle7zEncOpt"})
        c.Add(panel, Plain());

    // The other format panels.
    c.Add("ComboBoxARCLevel", List({"0 (store, fastest)", "1 (faster, less memory)", "2", "3",
                                    "4 (default)", "5", "6", "7", "8", "9 (slower, more memory)"},
                                   4));
    // Starts at 1, "Solid, auto-adjust", whereas ComboBox7zSolid starts at its non-solid entry.
    c.Add("ComboBoxArcSolid",
          List({"Non-solid", "Solid, auto-adjust", "Solid, group by extension"}, 1));
    c.Add("CheckBoxARCrr", Check(true));
    c.Add("CheckBoxARCsfx", Check(false));
    // Index 2 is "freearc.sfx". The texts are file names, so code that reads them through ItemText
    // gets the name itself, and rewording an entry would change that name.
    c.Add("ComboBoxArcSfx", Hidden(List({"arc-tiny.linux.sfx", "arc-tiny.sfx", "freearc.sfx",
                                         "freearc-installer.sfx", "freearc-tiny.sfx"},
                                        2)));
    c.Add("CheckBoxARCabs", Check(false));
    c.Add("ComboBoxARCFun",
          List({"new archive", "add (if archive exists)", "update (if archive exists)"}, 0));
    c.Add("EditOParc", Edit());
    c.Add("ComboBoxARCalgo",
          List({"AES256", "Serpent256", "Twofish256", "Blowfish448 (64 bit blocks)"}, 0));
    c.Add("CheckBoxBrotli", Check(false));
    c.Add("CheckBoxZstd", Check(false));
    // Index 2 selects bcm, so the block size list below starts out belonging to the chosen entry.
    c.Add("RadioGroupQuad", Radio({"quad", "balz", "bcm"}, 2));
    c.Add("CheckBoxQuadMax", Disabled(Check(false)));
    c.Add("ComboBoxBCMSolid", List({"2MB", "20MB", "200MB"}, 1));
    c.Add("Labelbcmblock", Plain());
    c.Add("RadioGroupPaq", Radio({"LPAQ8", "PAQ8O", "ZPAQ"}, 2));
    c.Add("ComboBoxPAQLevel", List({"Fast", "Normal", "Maximum", "Ultra"}, 1));
    c.Add("ComboBoxPAQThreads",
          List({"Generic multithreading", "1", "2", "4", "8", "16", "32", "64", "128", "256"}, 0));
    c.Add("LabelPAQThreads", Plain());
    // Indexes 1 to 9 match the level digit in the text; 0 means no compression, and the default 10
    // is the "best settings" entry after them.
    c.Add("ComboBoxUPX", List({"do not compress", "1 (faster)", "2", "3", "4", "5", "6", "7", "8",
                               "9 (better)", "try best settings (slow)"},
                              10));
    c.Add("CheckBoxUPXStrip", Check(true));
    c.Add("CheckBoxUPXBackup", Check(true));
    c.Add("ComboBoxKIVLevel", List({"better compression", "default compression", "fast compression",
                                    "no compression (faster)"},
                                   1));
    c.Add("ComboBoxKIVObj", List(kChecks, 11));
    c.Add("ComboBoxKIVVol", List(kChecks, 4));
    c.Add(
        "ComboBoxKIVStream",
        List({"AES+Twofish+Serpent EAX 256 bit", "Twofish+Serpent+AES EAX 256 bit",
              "Serpent+AES+Twofish EAX 256 bit", "EAX: AES256 CTR + OMAC",
              "EAX: Twofish256 CTR + OMAC", "EAX: Serpent256 CTR + OMAC", "EAX: AES128 CTR + OMAC",
              "EAX: Twofish128 CTR + OMAC", "EAX: Serpent128 CTR + OMAC", "AES128 CTR + HMAC"},
             0));
    c.Add("ComboBoxKIVKDF", List({"scrypt", "Hybrid", "PBKDF2"}, 0));
    // The captions are made by a function, and List checks index 0 against what comes back: an
    // empty result would leave nothing selected.
    c.Add("ComboBoxKIVKDFw", List(KdfWorkloadCaptions(0, "Default", "KDF rounds"), 0));
    c.Add("ComboBoxSplitAlgo", List(kChecks, 13));
    c.Add("EditNameCustom", Edit());
    c.Add("EditExtensionCustom", Edit());
    c.Add("EditOPcustom", Edit());
    c.Add("ComboBoxArchiveCustom", List(kCustomOrders, 1));
    c.Add("cbRAR", Check(true));
    c.Add("cbRAR5", Check(true));
    // Each entry is 2 to the power of its index, so the default 5 is "32".
    c.Add("comboRARdict",
          List({"1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1024"}, 5));
    for (const char* rar : {"cbRARBLAKE2", "cbRARsfx", "cbRARsolid", "cbRARrr", "cbRARrv",
                            "cbRARsaveopen", "cbRARsavesecurity", "cbRARlock"})
        c.Add(rar, Check(false));
    c.Add("cbRARsavestreams", Check(true));
    c.Add("seRARrr", Spin(3, 1, 255));
    c.Add("seRARrv", Spin(1, 1, 255));
    c.Add("cbRARlastmodtime",
          List({"Set archive timestamp from current system time", "Keep original archive timestamp",
                "Set archive timestamp from most recent file"},
               0));

    // Settings pages' controls read by this family.
    c.Add("CheckBoxEnumd", Check(true));
    for (const char* name : {"CheckBoxAutoOpen", "CheckBoxAutoBrowse", "CheckBoxAutoTest",
                             "CheckBoxAutoExtTarConvert", "cbcratio"})
        c.Add(name, Check(false));
    for (const char* name :
         {"CheckBoxAutoExtTar", "CheckBoxAutoOpenTar", "CheckBoxEditArchives", "cbtimecreated"})
        c.Add(name, Check(true));
    c.Add("CheckBoxNameAsParentFolder", Check(true));
    // Native drag and drop is a Windows matter: the option keeps its value, unseen.
    c.Add("CheckBoxDragDrop", Hidden(Check(true)));
}

// Fills the extract page's part of the same set. Names share one space with the archive page,
// which is why many carry an "Ext" ending; a name used twice would replace the earlier control's
// state.
void AddExtractOptionControls(OptionControls& c) {
    c.Add("ComboBoxActionExtract",
          List({"Extract", "Extract (without path)", "List", "List (with details)", "Test"}, 0));
    c.Add("ComboBoxOverwrite",
          List({"Skip existing files", "Auto rename extracted files", "Auto rename existing files",
                "Overwrite existing files", "Ask before overwriting (in console)"},
               0));
    c.Add("CheckBoxFolder", Check(false));
    c.Add("CheckBoxrelative", Check(true));
    c.Add("Labelsetwork", Plain());
    c.Add("CheckBoxDeleteInputExt", Check(false));
    c.Add("cbDeleteInputModeExt", Hidden(List(kDeleteModes, 0)));
    for (const char* zpaq :
         {"CheckBoxzpaqall", "CheckBoxzpaqabsolute", "CheckBoxzpaqforce", "CheckBoxzpaqfull"})
        c.Add(zpaq, Check(false));
    c.Add("cbAdvfExt", Check(false));
    c.Add("CheckBoxExtNotArchives", Check(false));
    c.Add("CheckBoxExtUnsupported", Check(false));
    c.Add("CheckBoxExtUnsupportedTessaro", Disabled(Check(true)));
    c.Add("ComboBoxActionArc", List({"Extract", "Extract (without path)", "List",
                                     "List (with details)", "Test", "Repair"},
                                    0));
    // The default is again "Skip existing files", but here it is index 2, while ComboBoxOverwrite
    // above has it at 0. The two indexes are not interchangeable.
    c.Add("ComboBoxOverwriteARC", List({"Ask before overwriting (in console)",
                                        "Overwrite existing files", "Skip existing files"},
                                       2));
    // A list in spite of its name: read it with Index, since Checked stays false. It lacks "List
    // (with details)", so "Test" is index 3 here and 4 in ComboBoxActionExtract.
    c.Add("CheckBoxExtActionAdv", List({"Extract", "Extract (without path)", "List", "Test"}, 0));
    c.Add("ComboBoxArchivePathsExt", List(kPaths, 0));
    c.Add("CheckBoxsniExt", Check(false));
    c.Add("CheckBoxsnsExt", Check(true));
    // The Zone.Identifier stream exists on Windows only: the option keeps its value, unseen.
    c.Add("CheckBoxsnzExt", Hidden(Check(true)));
    c.Add("CheckBoxZstdErrPolicy", Check(false));
    c.Add("CheckBoxUnKivAttributes", Check(true));
    c.Add("EditNameCustomExt", Edit());
    c.Add("EditCustomParamExt", Edit());
    c.Add("ComboBoxCustomSyntaxExt", List(kCustomOrders, 1));
    c.Add("CheckBoxAutoHaltE", Check(false));
    c.Add("mdefaultextract", Plain());
    c.Add("pmusedefault", Plain());
    c.Add("lsetdefaultout_ext", Plain());
    // Settings page.
    c.Add("CheckBoxSmartFolder", Check(true));
    c.Add("CheckBoxIntDir", Check(true));
    c.Add("pmqnointdir", Plain());
}

// The call order fixes the order of Names(): archive, extract, then task page. The set is returned
// by value, so each caller owns an independent copy to which it can attach handlers and onChanged.
OptionControls MakeOptionControls() {
    OptionControls controls;
    AddArchiveOptionControls(controls);
    AddExtractOptionControls(controls);
    AddTaskPageControls(controls);
    return controls;
}
