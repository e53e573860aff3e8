/*
 * Gives the archive builders their common steps and puts them together once, in
 * BuildOneFileCommand, for tools that pack one input into one output. Data runs from CreateInputs,
 * which is only read, into a CreateCommand that is filled twice over: Cmd is the text shown, Words
 * with WordIsPath is what runs. A builder settles its inputs and the output name first, then calls
 * BeginCommand, which empties the word lists, and after it AddSwitches and AddPath in the order
 * the tool expects its arguments. No state is kept here between calls.
 */
#include "create/CreateCommon.h"

#include "extract/ExtractCommon.h"
#include "platform/CommandWords.h"
#include "util/FileDigests.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>

namespace create {

namespace {

// Numbers for InputText; the English text passed beside each is used when the text hook is unset
// or returns an empty string.
constexpr int kTextSingleStream = 971;
constexpr int kTextKeyfileUnreadable = 1027;

// The entries at the top of a folder, as full paths in name order.
void AppendFolderEntries(const std::string& folder, std::vector<std::string>& items) {
    // A folder that cannot be opened adds nothing and reports nothing, so the caller sees only a
    // shorter or empty item list.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes gives the same command for the same folder
    // contents.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        items.push_back(folder + "/" + name);
}

// A row's inputs: its path, or the entries of a converted folder that go in at the top.
void AppendRowItems(const CreateInputs& in, const JobListRow& row,
                    std::vector<std::string>& items) {
    // The map is searched by the row's exact path text; a row without an entry goes in as itself.
    const auto converted = in.converted.find(row.path);
    if (converted != in.converted.end() && converted->second.entriesAreInputs)
        AppendFolderEntries(row.path, items);
    else
        items.push_back(row.path);
}

} // namespace

std::string GuardedPath(const std::string& path) {
    // Quoting comes last, so that the quotes enclose the text as the two inner calls leave it.
    return QuoteForCommandLine(CopyCommandText(GuardFileName(path, 0)));
}

FreeNameRule FreeNewArchiveName(const CreateInputs& in, std::string& name, FreeNameRule rule) {
    // The rule is returned even when the name stays as planned, so the command can still record
    // how to free it later.
    if (!in.namesFreedWhenRun) MakeNameFree(name, rule);
    return rule;
}

bool SeparateArchivesOn(const CreateInputs& in) {
    // A box that is checked but greyed out does not count.
    return in.controls.Checked("CheckBoxSeparate") && in.controls.Enabled("CheckBoxSeparate");
}

std::string GetArchiveBaseName(const CreateInputs& in) {
    const OptionControls& c = in.controls;
    if (c.Checked("CheckBoxSameArc")) {
        // Rows count from 1 in currentRow and Cell but from 0 in Row: current row 3 is Cell(3,
        // ...) and Row(2). Zero or a negative row means the first.
        const int current = in.addList.currentRow > 0 ? in.addList.currentRow : 1;
        std::string base = in.addList.Cell(size_t(current), kJobColPath);
        // The TAR of "TAR before" lies in the run's own folder: named as planned.
        if (!in.tarStagePath.empty() && base == in.tarStagePath) base = in.tarArchiveBase;
        // A converted row lies in the conversion's own folder: the archive names the output.
        if (const auto converted = in.converted.find(base); converted != in.converted.end())
            return converted->second.archiveBase;
        // The range is tested before Row is called. A folder keeps its whole name, since a dot in
        // it, as in "v1.2", starts no extension.
        const bool folder = size_t(current) <= in.addList.DataRowCount() &&
                            in.addList.Row(size_t(current - 1)).isFolder;
        if (!folder) StripShortExtension(base);
        if (base.size() > 2 && base.back() == '*') base.resize(base.size() - 2);
        return base;
    }
    // During the pre-pass the TAR itself is being named, so this branch is skipped and the name
    // fields below decide.
    if (!in.tarPrepassRunning && c.Checked("CheckBoxTarBefore"))
        return in.tarArchiveBase.empty() ? in.addList.Cell(1, kJobColPath) : in.tarArchiveBase;
    return c.Text("EditAddFilepath") + c.Text("EditAddFilename");
}

std::string WithTypedEnding(const CreateInputs& in, const std::string& base,
                            const std::string& ending) {
    // Example: base "in" and ending ".7z" need 5 characters, so a typed "in.7Z" passes and is
    // returned as typed. The base must match in letter case too: "In.7z" gives "in.7z". The length
    // test also keeps the indexing in the loop within the typed text.
    const std::string& typed = in.controls.Text("EditAddName");
    if (typed.size() != base.size() + ending.size() || typed.compare(0, base.size(), base) != 0)
        return base + ending;
    // The casts matter for bytes above 127, because tolower is undefined for negative values other
    // than EOF.
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(typed[base.size() + i])) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return base + ending;
    return typed;
}

NameMarks NameMarksOf(const CreateInputs& in) {
    NameMarks marks;
    marks.encSuffixOn = in.settings.EncSuffix == 1;
    marks.formatEncrypts = in.formatEncrypts;
    marks.selfExtracting = in.selfExtracting;
    // Only whether a password or keyfile was given goes into the marks, not the secret itself.
    marks.passwordGiven = !in.password.empty();
    marks.keyfileGiven = !in.keyfile.empty();
    marks.tarBefore = in.controls.Checked("CheckBoxTarBefore");
    marks.stampOn = in.controls.Checked("CheckBoxDate");
    marks.stampStyle = in.settings.TimestampStyle;
    marks.updatingOpenArchive = in.updatingOpenArchive;
    marks.now = in.now;
    return marks;
}

std::vector<std::string> ItemsOfScope(const CreateInputs& in, const std::string& scope) {
    std::vector<std::string> items;
    if (scope == "all") {
        items.reserve(in.addList.DataRowCount());
        for (const JobListRow& row : in.addList.Rows())
            AppendRowItems(in, row, items);
        return items;
    }
    // strtol gives 0 for text without leading digits, which the range test rejects, so the result
    // is empty. Scope "2" reads Row(1), and that one row may still yield several items when it is
    // a converted folder.
    const long number = std::strtol(scope.c_str(), nullptr, 10);
    if (number >= 1 && size_t(number) <= in.addList.DataRowCount())
        AppendRowItems(in, in.addList.Row(size_t(number - 1)), items);
    return items;
}

std::string StoredItemName(const CreateInputs& in, const std::string& item) {
    const std::string name = NameAfterDelimiter(item);
    // A name that starts with "-" would be read as a switch after "-to".
    if (name.empty() || name.front() == '-') return item;
    // Only direct entries match, as AppendFolderEntries makes them: with "/t/c" converted and its
    // entries as inputs, "/t/c/a" is stored as "a", but "/t/c/d/b" stays as given. The added slash
    // presumes that the text before the delimiter keeps its own.
    for (const auto& [path, source] : in.converted)
        if (item == path || (source.entriesAreInputs && PathBeforeDelimiter(item) == path + "/"))
            return name;
    return item;
}

bool CheckSingleInput(const CreateInputs& in, const std::string& formatWord) {
    bool anyFolder = false;
    for (const JobListRow& row : in.addList.Rows())
        anyFolder = anyFolder || row.isFolder;
    // An empty list passes here too, so callers have to turn it away themselves, as
    // BuildOneFileCommand does first.
    if (!anyFolder && in.addList.DataRowCount() <= 1) return true;
    if (SeparateArchivesOn(in)) return true;
    WarnSingleInput(in, formatWord);
    return false;
}

void WarnSingleInput(const CreateInputs& in, const std::string& formatWord) {
    Warn(in, formatWord + " " +
                 InputText(in, kTextSingleStream,
                           "format allows a single file as input; you can use \"TAR before\" "
                           "switch to save input in a .TAR archive before, otherwise you can "
                           "chose another format. HINT: chose archive format after had selected "
                           "input data: \"TAR before\" switch will be automatically set"));
}

ResolvedTool BundledTool(const CreateInputs& in, const std::string& folder,
                         const std::string& name) {
    if (in.tools.UseSystem7z == 2) return ResolvedTool{name, name, true};
    return ResolveBundledTool(in.tools, folder, name);
}

bool ReadPasswordSecret(const CreateInputs& in, std::string& secret) {
    // The secret starts as the password, and the hash call then works on that same string,
    // returning 0 on success. After false the secret must not be used.
    secret = in.password;
    if (in.selfExtracting || in.keyfile.empty()) return true;
    if (HashFileBase64(secret, in.keyfile, in.settings.KeyfileSizeLimit == 1) == 0) return true;
    ShowError(in,
              in.keyfile + " " +
                  InputText(in, kTextKeyfileUnreadable,
                            "Keyfile cannot be found or read. Please chose a different Keyfile."));
    return false;
}

void BeginCommand(CreateCommand& out, const ResolvedTool& tool) {
    // Fields other than Cmd and the two word lists stay untouched, so a NameRule or BackendKey set
    // earlier survives. The program is added without the path flag because SwitchText must show
    // it, cut to its file name.
    out.Cmd = tool.command;
    out.Words.clear();
    out.WordIsPath.clear();
    out.AddWord(tool.path);
}

void AddSwitches(CreateCommand& out, const std::string& text) {
    if (text.empty()) return;
    out.Cmd += " " + text;
    // Words added here are unflagged and therefore reach the safety check. A path belongs in
    // AddPath, or it would be split and read as switches.
    for (std::string& word : platform::SplitCommandWords(text, false))
        out.AddWord(word);
}

void AddPath(CreateCommand& out, const std::string& path) {
    // The text gets the quoted form; the word stays raw, since quotes there would become part of
    // the file name.
    out.Cmd += " " + GuardedPath(path);
    out.AddWord(path, true);
}

} // namespace create

namespace create {

// With switches "-k" and outputSwitch "-o" the words become: program, -k, input, -o, output.
// Returns 0 when built, and -1 before out is touched when the inputs do not fit.
int BuildOneFileCommand(const CreateInputs& in, const std::string& scope, const OneFileTool& tool,
                        CreateCommand& out) {
    if (in.addList.Empty()) return -1;
    // A streamed TAR is the one input, read from standard input.
    const bool streamed = !in.tarStreamWords.empty();
    if (!streamed && !CheckSingleInput(in, in.formatWord)) return -1;
    const std::vector<std::string> items =
        streamed ? std::vector<std::string>{} : ItemsOfScope(in, scope);
    if (!streamed && items.empty()) return -1;
    std::string name = WithTypedEnding(in, GetArchiveBaseName(in), tool.extension);
    // The stamp goes on before the name is made free, so that the name tested is the one that will
    // be written.
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    out.NameRule = FreeNewArchiveName(in, name, FreeNameRule::Unique);
    BeginCommand(out, BundledTool(in, tool.folder, tool.program));
    AddSwitches(out, tool.switches);
    for (const std::string& item : items)
        AddPath(out, item);
    // No input word is added for a streamed TAR; the feeder's words supply the data instead.
    if (streamed) {
        out.FeederWords = in.tarStreamWords;
        out.FeederSwitchText = in.tarStreamSwitchText;
    }
    AddSwitches(out, tool.outputSwitch);
    AddPath(out, name);
    out.OutPath = name;
    // BackendKey must already be set by the caller, because the job identifier is made from it.
    out.JobId = extract::MakeJobId(out.BackendKey);
    return out.Cmd.empty() ? -1 : 0;
}

} // namespace create

namespace create {

bool ReadVolumeSize(const CreateInputs& in, int64_t& bytes) {
    const OptionControls& c = in.controls;
    const VolumeSize volume = VolumeSizeOfChoice(
        c.Index("cbSplit"), std::to_string(c.Value("SpinEditSplit")), c.Index("ComboBoxSplit"));
    // On false, bytes keeps the value the caller gave it.
    if (!volume.valid) {
        Warn(in,
             InputText(in, 1011, "Invalid custom size, please correct it in a numerical value"));
        return false;
    }
    bytes = volume.bytes;
    return true;
}

void AvoidTakenName(std::string& name, const std::string& extension) {
    // A free name returns unchanged. If "x.kiv" and "x - 1.kiv" exist, name "x" with extension
    // ".kiv" becomes "x - 2"; the extension is only used for the test and is left for the caller
    // to append.
    if (!NameTaken(name + extension)) return;
    const std::string base = WithoutShortExtension(name);
    int counter = 1;
    while (NameTaken(base + " - " + std::to_string(counter) + extension))
        ++counter;
    name = base + " - " + std::to_string(counter);
}

} // namespace create
