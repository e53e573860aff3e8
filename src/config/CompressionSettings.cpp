/*
 * Saves the archive page's options as a text file of fixed lines and loads them back, with one
 * table serving both directions. BuildLines fixes what each line holds, so a value is found by its
 * position and not by its label. Composing walks the table and asks the page for each value.
 * Applying checks two fixed lines, sets the values in table order together with their handlers,
 * then sets a few controls again, since a later handler may have changed them. The remaining
 * functions read a preset's displayed name, list what loaded lines ask for, and supply preset
 * captions.
 */
#include "config/CompressionSettings.h"

#include "platform/FileSystem.h"
#include "util/PathTextHelpers.h"

#include <charconv>

namespace {

using Kind = SettingsLineKind;

constexpr const char* kExplainReplace =
    "To replace an existing preset with a custom compression settings file, copy the desired "
    "custom compression settings file in Tessaro\\res\\share\\presets folder, in place of one of "
    "the existing preset files (named 1..15).";
constexpr const char* kExplainName =
    "Displayed name, below, can be edited and will be shown in presets menu in place of the name "
    "of the replaced preset (displayed names in embedded presets are 1..15, and are translated to "
    "language-dependant strings).";
constexpr const char* kEncryptionLabel =
    "Encryption algorithm (if password and/or keyfile is provided)";

// A label line followed by its value lines.
struct Row {
    const char* label; // nullptr: an empty line; "" with no values: nothing
    std::vector<CompressionSettingsLine> values;
};

// Keeps control and handler as bare pointers, so callers must pass string literals or other text
// that lives as long as the table. An omitted handler becomes "", which ApplyValue takes as
// nothing to run.
CompressionSettingsLine Value(Kind kind, const char* control, const char* handler = "") {
    return {kind, control, handler};
}
CompressionSettingsLine Flag(const char* control, const char* handler = "") {
    return Value(Kind::Flag, control, handler);
}
CompressionSettingsLine Index(const char* control, const char* handler = "") {
    return Value(Kind::Index, control, handler);
}

// Turns the labelled rows into one entry per file line. The entries copy only pointers to string
// literals, so they stay valid after the local rows are gone.
std::vector<CompressionSettingsLine> BuildLines() {
    const std::vector<Row> rows = {
        {kCompressionSettingsHeader, {}},
        {kExplainReplace, {}},
        {kExplainName, {}},
        {"", {Value(Kind::Name, "cbType")}},
        {nullptr, {}},
        {kCompressionSettingsGeneral, {}},
        {"Type", {Value(Kind::FormatText, "cbType"), Index("cbType", "cbTypeChange")}},
        {"Compression level", {Index("cbLevel", "cbLevelCloseUp")}},
        {"Action", {Index("cbAct", "cbActChange")}},
        {"Spanning",
         {Index("cbSplit", "ApplySplitChoice"),
          Value(Kind::Number, "SpinEditSplit", "SpinEditSplitChange"),
          Index("ComboBoxSplit", "ComboBoxSplitChange")}},
        {"Add to separate archives", {Flag("CheckBoxSeparate", "UpdateSeparateArchiveControls")}},
        {"Archive to original path", {Flag("CheckBoxSameArc", "ApplySameArchivePathOption")}},
        {"Convert",
         {Flag("CheckBoxConvert", "CheckBoxConvertChange"),
          Flag("CheckBoxConvertPW", "CheckBoxConvertPWChange"),
          Flag("CheckBoxConvertVerbose", "CheckBoxConvertVerboseChange")}},
        {"Delete files after archiving (be careful)",
         {Flag("CheckBoxDeleteInputAdd", "CheckBoxDeleteInputAddClick"),
          Index("cbDeleteInputModeAdd", "cbDeleteInputModeAddChange")}},
        {"Open output path when task completes",
         {Flag("CheckBoxAutoOpen", "CheckBoxAutoOpenClick")}},
        {"Send by mail",
         {Flag("CheckBoxMailAdd", "CheckBoxMailAddClick"),
          Flag("CheckBoxMailKeep", "CheckBoxMailKeepClick")}},
        {"TAR before compressing/archiving", {Flag("CheckBoxTarBefore", "CheckBoxTarBeforeClick")}},
        {"Close Tessaro when task completes",
         {Flag("CheckBoxCloseTessaro", "CheckBoxCloseTessaroClick")}},
        {"Halt system when task is completed", {Flag("CheckBoxAutoHaltA")}},
        {"Add .enc suffix to encrypted archives", {Flag("cbEncExtension", "cbEncExtensionClick")}},
        {"Add timestamp to archive name",
         {Flag("CheckBoxDate", "CheckBoxDateClick"), Index("cbTimeStamp", "cbTimeStampChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: 7z / p7zip", {}},
        {"Method", {Index("ComboBox7zMethod", "ComboBox7zMethodCloseUp")}},
        {"Dictionary", {Index("ComboBox7zDictionary")}},
        {"Word", {Index("ComboBox7zWord")}},
        {"Passes", {Index("ComboBox7zPasses")}},
        {"Solid block size", {Index("ComboBox7zSolid")}},
        {"Sort by name for solid compression",
         {Flag("CheckBoxSolidExtension", "CheckBoxSolidExtensionClick")}},
        {"Compress files open for writing", {Flag("CheckBox7zOF", "CheckBox7zOFClick")}},
        {"SFX module", {Index("RadioGroup7zSFX")}},
        {"Paths: relative, full, absolute", {Index("ComboBox7zPaths")}},
        {"Threads", {Index("ComboBox7zThreads", "ComboBox7zThreadsChange")}},
        {"Other options", {Value(Kind::Text, "Edit7zOpt")}},
        {"Include NT secutity info (WIM)", {Flag("CheckBoxsni", "CheckBoxsniClick")}},
        {"Include NTFS Alternate Data Stream (WIM)", {Flag("CheckBoxsns", "CheckBoxsnsClick")}},
        {kEncryptionLabel, {Index("ComboBox7zalgo", "ComboBox7zalgoChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: FreeArc", {}},
        {"Solid mode", {Index("ComboBoxArcSolid", "ComboBoxArcSolidChange")}},
        {"Recovery records", {Flag("CheckBoxARCrr", "CheckBoxARCrrClick")}},
        {"SFX module", {Flag("CheckBoxARCsfx", "CheckBoxARCsfxClick"), Index("ComboBoxArcSfx")}},
        {"Other options", {Value(Kind::Text, "EditOParc")}},
        {"Absolute paths", {Flag("CheckBoxARCabs", "CheckBoxARCabsClick")}},
        {kEncryptionLabel, {Index("ComboBoxARCalgo", "ComboBoxARCalgoChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: Custom", {}},
        {"Executable", {Value(Kind::Text, "EditNameCustom")}},
        {"Extension", {Value(Kind::Text, "EditExtensionCustom")}},
        {"Other options", {Value(Kind::Text, "EditOPcustom")}},
        {"Syntax", {Index("ComboBoxArchiveCustom", "ComboBoxArchiveCustomChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: PAQ/LPAQ/ZPAQ", {}},
        {"Executable", {Index("RadioGroupPaq", "RadioGroupPaqClick")}},
        {"Compression", {Index("ComboBoxPAQLevel", "ComboBoxPAQLevelChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: KIV", {}},
        {"Compression", {Index("ComboBoxKIVLevel", "ComboBoxKIVLevelChange")}},
        {"Object control algorithm", {Index("ComboBoxKIVObj", "ComboBoxKIVObjChange")}},
        {"Volume control algorithm", {Index("ComboBoxKIVVol", "ComboBoxKIVVolChange")}},
        {"Stream control algorithm", {Index("ComboBoxKIVStream", "ComboBoxKIVStreamChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: QUAD/BALZ/BCM", {}},
        {"Executable", {Index("RadioGroupQuad", "RadioGroupQuadClick")}},
        {"Maximum compression mode", {Flag("CheckBoxQuadMax", "CheckBoxQuadMaxClick")}},
        {"Solid block size", {Index("ComboBoxBCMSolid")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: Split", {}},
        {"Integrity check", {Index("ComboBoxSplitAlgo", "ComboBoxSplitAlgoChange")}},
        {nullptr, {}},
        {"BACKEND OPTIONS: UPX", {}},
        {"Compression", {Index("ComboBoxUPX", "ComboBoxUPXChange")}},
        {"Run strip before UPX (recommended)", {Flag("CheckBoxUPXStrip")}},
        {"Backup executable (recommended)", {Flag("CheckBoxUPXBackup")}},
        {nullptr, {}},
        {"SPECIAL OPTIONS", {}},
        {"Interactively ask for password", {Value(Kind::PasswordRequest, "")}},
        {nullptr, {}},
        {"7.3.0 EXTENSION", {}},
        {"Set 7z / p7zip archive time from most recent file time",
         {Flag("CheckBoxstl", "CheckBoxstlClick")}},
        {"Maximize Brotli compression using larger window size (may be incompatible with some "
         "Brotli extractors)",
         {Flag("CheckBoxBrotli", "CheckBoxBrotliClick")}},
        {"Maximize Zstandard compression using larger window size",
         {Flag("CheckBoxZstd", "CheckBoxZstdClick")}},
        {nullptr, {}},
        {"7.4.0 EXTENSION", {}},
        {"Use Rar.exe if available", {Flag("cbRAR", "cbRARClick")}},
        {"Create RAR5", {Flag("cbRAR5", "cbRAR5Click")}},
        {"RAR5 dictionary size", {Index("comboRARdict", "comboRARdictChange")}},
        {"RAR5 use BLAKE2 instead of CRC", {Flag("cbRARBLAKE2", "cbRARBLAKE2Click")}},
        {"RAR create sfx archive", {Flag("cbRARsfx", "cbRARsfxClick")}},
        {"RAR create solid archive", {Flag("cbRARsolid", "cbRARsolidClick")}},
        {"RAR create recovery records", {Flag("cbRARrr", "cbRARrrClick")}},
        {"RAR recovery records %", {Value(Kind::Number, "seRARrr", "seRARrrChange")}},
        {"RAR save files open for writing", {Flag("cbRARsaveopen", "cbRARsaveopenClick")}},
        {"RAR save NT security info", {Flag("cbRARsavesecurity", "cbRARsavesecurityClick")}},
        {"RAR save NTFS streams", {Flag("cbRARsavestreams", "cbRARsavestreamsClick")}},
        {"RAR set archive time from: system time, original archive time, most recent file time",
         {Index("cbRARlastmodtime", "cbRARlastmodtimeChange")}},
        {"RAR lock archive", {Flag("cbRARlock", "cbRARlockClick")}},
        {nullptr, {}},
        {"7.8.0 EXTENSION", {}},
        {"Custom archive extension",
         {Flag("cbCustomExtension", "cbCustomExtensionClick"),
          Value(Kind::Text, "EditCustomExtension")}},
        {nullptr, {}},
        {"8.2.0 EXTENSION", {}},
        {"Store Created and Last access timestamps in archive types supporting it",
         {Flag("cbtimecreated", "cbtimecreatedClick")}},
        {nullptr, {}},
        {"8.8.0 EXTENSION", {}},
        {"TAR standard", {Index("ComboBoxTAR", "ComboBoxTARChange")}},
        {"Timestamp precision", {Index("ComboBoxTARTS", "ComboBoxTARTSChange")}},
        {"TAR, Linux save owner/group ids", {Flag("CheckBoxsnoi", "CheckBoxsnoiClick")}},
        {"TAR, Linux save owner/group names", {Flag("CheckBoxsnon", "CheckBoxsnonClick")}},
        {"Test archives after creation", {Flag("CheckBoxAutoTest", "CheckBoxAutoTestClick")}},
        {nullptr, {}},
        {"9.0.0 EXTENSION", {}},
        {"7z / p7zip do not change last access time", {Flag("CheckBoxssp", "CheckBoxsspClick")}},
        {"Store hard links as links (WIM, TAR)", {Flag("CheckBoxsnh", "CheckBoxsnhClick")}},
        {"Store symbolic links as links (WIM, TAR)", {Flag("CheckBoxsnl", "CheckBoxsnlClick")}},
        {"7z / p7zip max memory usage", {Index("ComboBox7zMemuse", "ComboBox7zMemuseChange")}},
        {nullptr, {}},
        {"9.9.0 EXTENSION", {}},
        {"KDF work load for KIV cascaded encryption",
         {Index("ComboBoxKIVKDFw", "ComboBoxKIVKDFwChange")}},
        {nullptr, {}},
        {"10.1.0 EXTENSION", {}},
        {"KDF type for KIV cascaded encryption", {Index("ComboBoxKIVKDF", "ComboBoxKIVKDFChange")}},
        {nullptr, {}},
        {"10.6.0 EXTENSION", {}},
        {"Zpaq threads", {Index("ComboBoxPAQThreads", "ComboBoxPAQThreadsChange")}},
        {nullptr, {}},
        {"10.8.0 EXTENSION", {}},
        {"Multivolume RAR create recovery volumes", {Flag("cbRARrv", "cbRARrvClick")}},
        {"Multivolume RAR recovery volumes", {Value(Kind::Number, "seRARrv", "seRARrvChange")}},
    };
    std::vector<CompressionSettingsLine> lines;
    for (const Row& row : rows) {
        if (row.label == nullptr)
            lines.push_back({Kind::Empty, "", ""});
        else if (*row.label != '\0')
            lines.push_back({Kind::Literal, row.label, ""});
        // Values follow their label without a gap; ImmediateRunConcerns relies on this when it
        // takes the line above a value as its label.
        for (const CompressionSettingsLine& value : row.values)
            lines.push_back(value);
    }
    return lines;
}

// Lines whose values are kept and applied again after the last line.
constexpr int kSeparateLine = 19;
// Line numbers count from 1, so the matching text is read[number - 1] and the table entry is
// table[number - 1]. They are written out by hand and must follow any change to the rows above
// them.
constexpr int kSameArchiveLine = 21;
constexpr int kTarBeforeLine = 35;
// This line and the ones for the custom executable and the RAR switch get special treatment in
// ApplyValue while the file is walked, not a second pass at the end.
constexpr int kSevenZipCipherLine = 74;
constexpr int kCustomExecutableLine = 93;
constexpr int kUseRarLine = 151;
// During the walk this line is only checked for being a number; it is acted on after everything
// else is set.
constexpr int kPasswordRequestLine = 139;

// Accepts a decimal integer with an optional sign and nothing around it: "+7" gives 7, while "",
// "+", " 7", "7x" and a number beyond 64 bits give false. The plus is skipped by hand because
// from_chars does not take one. On false, value is not dependable: "7x" stores 7 before the end
// check fails, so look at the result first.
bool ParseInteger(const std::string& text, int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last;
}

// The first count lines; missing lines read as empty lines.
std::vector<std::string> SplitLines(const std::string& content, size_t count) {
    std::vector<std::string> lines = SplitTextLines(content);
    // Cuts off surplus lines as well as filling up short content, so callers can index the first
    // count lines without a size check.
    lines.resize(count);
    return lines;
}

// A text that would break the line layout is written empty, so that every later line keeps its
// place.
std::string LineSafe(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos ? text : std::string();
}

// Applies one value line; false when it ends the load.
bool ApplyValue(CompressionSettingsPage& page, int number, const CompressionSettingsLine& line,
                const std::string& text) {
    const std::string control = line.text;
    bool ran = false;
    switch (line.kind) {
    case Kind::Flag:
        if (number == kUseRarLine) {
            // A "0" unchecks without the switch-off branch, which would reset the custom
            // executable fields from the recent list.
            if (text != "1") {
                // Returning here also skips the RunHandler call at the end, which would otherwise
                // run cbRARClick after the quiet change.
                page.SetCheckedQuietly(control, false);
                return true;
            }
        }
        // Only the exact text "1" checks the box. "true", " 1" and an empty or missing line all
        // uncheck it, so a flag cannot stop the load.
        ran = page.SetChecked(control, text == "1");
        break;
    case Kind::Index: {
        int64_t index = 0;
        if (!ParseInteger(text, index)) return false;
        const int count = page.ItemCount(control);
        // The cipher list falls back to its first item for anything it cannot select, including -1
        // and an item the page does not offer. The range is tested first, so ItemOffered is asked
        // only about an existing index. With 4 items, "6" and "-1" both become 0.
        if (number == kSevenZipCipherLine) {
            if (index < 0 || index >= count || !page.ItemOffered(control, static_cast<int>(index)))
                index = 0;
        } else if (index < -1 || index >= count) {
            // -1 is let through as no selection. Outside the range a radio group ends the load,
            // while a list is given its current index again and its handler still runs below. With
            // 4 items, "3" is set and "4" is not.
            if (page.IsRadioGroup(control)) return false;
            index = page.Index(control); // a list keeps its selection
        }
        // By now the index lies between -1 and count - 1 or is the page's own current one, so
        // narrowing it from 64 bits loses nothing.
        ran = page.SetIndex(control, static_cast<int>(index));
        break;
    }
    case Kind::Number: {
        int64_t value = 0;
        if (!ParseInteger(text, value)) return false;
        // The number is handed over in 64 bits without a range check here; any limit is the page's
        // to set.
        ran = page.SetValue(control, value);
        break;
    }
    case Kind::Text:
        ran = page.SetText(control, text);
        // The menu item pcustom1 shows the custom executable, so its caption has to change
        // together with the field.
        if (number == kCustomExecutableLine) page.SetMenuCaption("pcustom1", text);
        break;
    case Kind::FormatText:
        page.SetText(control, text);
        return true;
    case Kind::PasswordRequest: {
        int64_t request = 0;
        // Asking for the password has to wait until all lines are applied, as a later one may
        // still stop the load.
        return ParseInteger(text, request);
    }
    default:
        // Literal, empty and name lines set nothing, whatever the file has there, so an edited
        // label does not affect the load.
        return true;
    }
    // The call is made even when the setter changed nothing, so the page is brought in line with
    // the value either way.
    if (*line.handler != '\0') page.RunHandler(line.handler, control, ran);
    return true;
}

} // namespace

const std::vector<CompressionSettingsLine>& CompressionSettingsLines() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference. The language runs this initialisation once even when several threads arrive
    // together.
    static const std::vector<CompressionSettingsLine> lines = BuildLines();
    return lines;
}

// Adds one line per table entry whatever the page holds, so an empty field still takes up its
// line. The page is only queried; no setter or handler is called.
std::string ComposeCompressionSettings(CompressionSettingsPage& page, const std::string& dateTime) {
    std::string out;
    for (const CompressionSettingsLine& line : CompressionSettingsLines()) {
        switch (line.kind) {
        case Kind::Literal:
            out += line.text;
            break;
        case Kind::Empty:
            break;
        case Kind::Name:
            // Format text, a space and the date and time make up the displayed name. Loading does
            // not apply this line to a control; ReadPresetName is what reads it.
            out += LineSafe(page.Text(line.text) + " " + dateTime);
            break;
        case Kind::FormatText:
        case Kind::Text:
            out += LineSafe(page.Text(line.text));
            break;
        case Kind::Flag:
            out += page.Checked(line.text) ? "1" : "0";
            break;
        case Kind::Index:
            // No selection is written as -1. Reading accepts that again, except on the cipher
            // line, where it becomes 0.
            out += std::to_string(page.Index(line.text));
            break;
        case Kind::Number:
            out += std::to_string(page.Value(line.text));
            break;
        case Kind::PasswordRequest:
            // The page is not consulted, so a saved file prompts for a password only after
            // somebody edits this line to 1.
            out += "0";
            break;
        }
        out += '\n';
    }
    out.pop_back(); // no empty line after the last value
    return out;
}

bool WriteCompressionSettings(const std::string& path, CompressionSettingsPage& page,
                              const std::string& dateTime) {
    // The whole text is composed before the write starts, so querying the page cannot leave a
    // half-written file.
    return platform::WriteFileAtomically(path, ComposeCompressionSettings(page, dateTime));
}

CompressionSettingsReadResult ApplyCompressionSettings(const std::string& content,
                                                       CompressionSettingsPage& page,
                                                       bool forConversion) {
    using Outcome = CompressionSettingsReadResult::Outcome;
    // Starts out as Rejected, so the early return below has nothing to set.
    CompressionSettingsReadResult result;
    const auto& table = CompressionSettingsLines();
    // The padding makes lines[0] and lines[5] exist even for empty content and gives each table
    // entry a text to read.
    std::vector<std::string> lines = SplitLines(content, table.size());
    // A byte-order mark in front of line 1 makes it another text: rejected like a foreign file.
    if (lines[0] != kCompressionSettingsHeader || lines[5] != kCompressionSettingsGeneral)
        return result;
    // Stored before any value is applied, so a stopped load also returns the file's lines. The
    // local vector is moved from here and must not be used again.
    result.lines = std::move(lines);
    const std::vector<std::string>& read = result.lines;
    for (size_t i = 6; i < table.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (!ApplyValue(page, number, table[i], read[i])) {
            // Nothing is rolled back, and the final steps below, including the password request,
            // are skipped.
            result.outcome = Outcome::Stopped;
            result.stopLine = number;
            return result;
        }
    }
    int64_t passwordRequest = 0;
    // The result can be ignored because the loop has already required this line to be a number.
    ParseInteger(read[kPasswordRequestLine - 1], passwordRequest);

    page.RunHandler("cbTypeChange", "cbType", false);
    if (!forConversion) {
        // Taken from the file's text and not from the page, since handlers run in the meantime may
        // have changed these boxes. Each box is set quietly and its handler then called by name,
        // so the handler runs even where the box already had the right state.
        const bool tarBefore = read[kTarBeforeLine - 1] == "1";
        page.SetCheckedQuietly("CheckBoxTarBefore", tarBefore);
        page.RunHandler("CheckBoxTarBeforeClick", "CheckBoxTarBefore", false);
        page.SetCheckedQuietly("CheckBoxSameArc", read[kSameArchiveLine - 1] == "1");
        page.RunHandler("ApplySameArchivePathOption", "CheckBoxSameArc", false);
        page.SetCheckedQuietly("CheckBoxSeparate", read[kSeparateLine - 1] == "1");
        page.RunHandler("UpdateSeparateArchiveControls", "CheckBoxSeparate", false);
        // Must come after UpdateSeparateArchiveControls, so that the box ends up disabled whatever
        // that handler did to it.
        if (tarBefore) page.SetEnabled("CheckBoxSeparate", false);
    } else {
        // A conversion overrides what the file says for these three boxes. No handler runs for
        // them, so the visibility of the two dependent boxes is set by hand.
        page.SetCheckedQuietly("CheckBoxSameArc", false);
        page.SetCheckedQuietly("CheckBoxSeparate", true);
        page.SetCheckedQuietly("CheckBoxConvert", true);
        const bool convert = page.Checked("CheckBoxConvert");
        page.SetVisible("CheckBoxConvertPW", convert);
        page.SetVisible("CheckBoxConvertVerbose", convert);
    }
    // Comes last, so the password is asked for with the page in its final state. Another number,
    // such as 2, is accepted but asks nothing.
    if (passwordRequest == 1) page.RunHandler("BtnPasswordArchiveClick", "", false);
    result.outcome = Outcome::Applied;
    return result;
}

CompressionSettingsReadResult ReadCompressionSettings(const std::string& path,
                                                      CompressionSettingsPage& page,
                                                      bool forConversion) {
    // A settings file is a few kilobytes; anything far larger is no settings file.
    const std::optional<std::string> content = platform::ReadRegularFile(path, 1u << 20);
    // A default result means Rejected with no lines, the same answer as for a foreign file.
    if (!content) return {};
    return ApplyCompressionSettings(*content, page, forConversion);
}

std::string ReadPresetName(const std::string& path) {
    const std::optional<std::string> content = platform::ReadRegularFile(path, 1u << 20);
    if (!content) return "";
    const std::vector<std::string> lines = SplitLines(*content, 6);
    if (lines[0] != kCompressionSettingsHeader || lines[5] != kCompressionSettingsGeneral)
        return "";
    // The name may itself be empty, which a caller cannot tell from a rejected file.
    return lines[3];
}

std::vector<std::string> ImmediateRunConcerns(const std::vector<std::string>& lines) {
    std::vector<std::string> concerns;
    // Turns away input that is too short, such as the empty list of a rejected load, before the
    // fixed numbers below index into it.
    if (lines.size() < static_cast<size_t>(kCompressionSettingsLineCount)) return concerns;
    const auto& table = CompressionSettingsLines();
    // The value's label with the title of its section, both as the file writes them.
    auto label = [&](int number) {
        std::string section;
        for (int i = number - 2; i >= 0 && section.empty(); --i)
            if (table[i].kind == Kind::Literal &&
                std::string(table[i].text).find("OPTIONS") != std::string::npos)
                section = table[i].text;
        return section + " / " + table[number - 2].text;
    };
    auto line = [&](int number) { return lines[number - 1]; };
    constexpr int kCustomFormatIndex = 4; // "Custom" in the format list
    if (line(9) == std::to_string(kCustomFormatIndex))
        concerns.push_back(label(8) + ": " + line(8));
    for (int number : {93, 97, 68, 85})
        if (!line(number).empty()) concerns.push_back(label(number) + ": " + line(number));
    // The same exact comparison as in ApplyValue, where any other text leaves the box unchecked.
    if (line(27) == "1") concerns.push_back(label(27));
    if (line(39) == "1") concerns.push_back(label(39));
    return concerns;
}

const std::vector<PresetEntry>& PresetEntries() {
    // Position decides the preset number, so the order must match the numbered files. Entries 13
    // and 16 share language text 431, and only their suffixes tell them apart.
    static const std::vector<PresetEntry> entries = {
        {"mprofileextremezpaq", 293, ""},  {"mprofileultra7z", 427, ""},
        {"mprofilenormal7z", 428, ""},     {"mprofilerar", 269, ""},
        {"mprofiletarxz", 67, ""},         {"mprofile7zfast", 286, ""},
        {"mprofiletargz", 68, ""},         {"mprofilenormalzip", 429, ""},
        {"mprofile7zfastest", 283, ""},    {"mprofilefastzip", 430, ""},
        {"mprofilezstd", 268, ""},         {"mprofiletarzst", 66, ""},
        {"mprofileencrypt7z", 431, " 7Z"}, {"mprofilesplitzip", 432, ""},
        {"mprofileauto", 433, ""},         {"mprofilekivenc", 431, " KIV"},
    };
    return entries;
}

std::string PresetCaption(int number, const std::string& name, const std::string& languageText) {
    // A name equal to the preset's own number counts as not renamed: preset 13 named "13" gets the
    // language text plus " 7Z", while "My preset" is shown as it is. The range test also protects
    // the table lookup, so preset 17 named "17" just returns "17".
    if (number < 1 || number > kPresetCount || name != std::to_string(number)) return name;
    return languageText + PresetEntries()[static_cast<size_t>(number - 1)].suffix;
}
