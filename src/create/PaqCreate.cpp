#include "create/PaqCreate.h"

#include "create/CreateCommon.h"
#include "create/ZpaqInputs.h"
#include "extract/ExtractCommon.h"
#include "util/FileDigests.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <cstdlib>
#include <memory>

namespace create {

namespace {

constexpr int kTextSizeExceeded = 5;
constexpr int kTextKeyfileUnreadable = 1027;
constexpr int kTextQuoteInPassword = 748;
constexpr int kTextInvalidName = 683;

// The name with its extension, stamped, made unique, then without the extension and trimmed:
// the base that paq8o and zpaq extend themselves.
std::string TrimmedBase(const CreateInputs& in, const std::string& extension, bool unique) {
    std::string name = GetArchiveBaseName(in) + extension;
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    if (unique) MakeUniqueName(name);
    StripShortExtension(name);
    TrimNameTail(name);
    return name;
}

int BuildLpaq(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    if (!CheckSingleInput(in, in.formatWord)) return -1;
    std::string name = GetArchiveBaseName(in) + ".lpaq8";
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    out.NameRule = FreeNewArchiveName(in, name, FreeNameRule::Unique);
    static const char* kLevels[] = {"1", "3", "6", "9"};
    const int level = in.controls.Index("ComboBoxPAQLevel");
    BeginCommand(out, BundledTool(in, "lpaq", "lpaq8"));
    AddSwitches(out, level >= 0 && level < 4 ? kLevels[level] : "");
    for (const std::string& item : ItemsOfScope(in, scope))
        AddPath(out, item);
    AddPath(out, name);
    out.OutPath = name;
    if (CheckInputSizeLimits(in, kLpaqSizeLimit, kLpaqSizeLimit, scope) != 0) {
        out.Cmd.clear();
        out.Words.clear();
        out.WordIsPath.clear();
        ShowError(in,
                  InputText(in, kTextSizeExceeded, "Input size exceeds maximum supported size") +
                      "(2GB)");
        return -1;
    }
    return 0;
}

int BuildPaq8o(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const std::string base = TrimmedBase(in, ".paq8o", true);
    static const char* kLevels[] = {"-1", "-3", "-5", "-7"};
    const int level = in.controls.Index("ComboBoxPAQLevel");
    BeginCommand(out, BundledTool(in, "paq", "paq8o"));
    AddSwitches(out, level >= 0 && level < 4 ? kLevels[level] : "");
    AddPath(out, base);
    // One input that is the base itself: the tool is given the name only.
    const std::vector<std::string> items = ItemsOfScope(in, scope);
    if (!(items.size() == 1 && items.front() == base))
        for (const std::string& item : items)
            AddPath(out, item);
    out.OutPath = base + ".paq8o";
    return 0;
}

int BuildZpaq(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    // A script's run makes the name free when it runs, as this run does now.
    const bool unique = !in.updatingOpenArchive;
    const std::string base = TrimmedBase(in, ".zpaq", unique && !in.namesFreedWhenRun);
    if (unique) out.NameRule = FreeNameRule::Unique;
    // zpaq reads "*" and "?" in an archive's name as the number of a part, with no literal mode.
    if (HoldsWildcard(base)) {
        Warn(in, InputText(in, kTextInvalidName, "Operation stopped, invalid file name detected:") +
                     " " + VisibleName(base + ".zpaq"));
        return -1;
    }
    static const char* kLevels[] = {"-method 1 a", "-method 3 a", "-method 4 a", "-method 5 a"};
    const int level = in.controls.Index("ComboBoxPAQLevel");
    std::string key;
    if (!in.password.empty() || !in.keyfile.empty()) {
        key = in.password;
        if (!in.keyfile.empty() &&
            HashFileBase64(key, in.keyfile, in.settings.KeyfileSizeLimit == 1) != 0) {
            ShowError(in, in.keyfile + " " +
                              InputText(in, kTextKeyfileUnreadable,
                                        "Keyfile cannot be found or read. Please chose a "
                                        "different Keyfile."));
            return -1;
        }
    }
    if (key.find('"') != std::string::npos) {
        Warn(in, "\" " + InputText(in, kTextQuoteInPassword,
                                   "quote character is not recommended to be used in passwords"));
        return -1;
    }
    BeginCommand(out, BundledTool(in, "zpaq", "zpaq"));
    // zpaq reads its key only from its command line; logs and windows mask it.
    // A script never holds the key: zpaq asks for it on the terminal that runs the script.
    if (in.settings.ConsolePassword == 1 || (in.scriptPageShown && !key.empty())) {
        AddSwitches(out, "-key");
        out.InteractivePassword = true;
    } else if (!key.empty()) {
        out.Cmd += " -key " + QuoteForCommandLine(key);
        out.AddWord("-key");
        out.AddWord(key, true);
    }
    const int threads = in.controls.Index("ComboBoxPAQThreads");
    if (threads > 0) AddSwitches(out, "-threads " + in.controls.ItemText("ComboBoxPAQThreads"));
    AddSwitches(out, level >= 0 && level < 4 ? kLevels[level] : "");
    out.Cmd += " " + GuardedPath(base + ".zpaq");
    out.AddWord(base + ".zpaq", true);
    // A folder is passed as itself: zpaq on Linux expands no "dir/*" and would archive nothing.
    const std::vector<std::string> items = ItemsOfScope(in, scope);
    for (const std::string& item : items)
        AddPath(out, item);
    // Converted items are stored by their own names ("-to" names every item in its order).
    std::vector<std::string> stored;
    for (const std::string& item : items)
        stored.push_back(StoredItemName(in, item));
    if (stored != items) {
        AddSwitches(out, "-to");
        for (const std::string& name : stored)
            AddPath(out, name);
    }
    out.OutPath = base + ".zpaq";
    // zpaq passes symbolic links by without a word: the run asks first. The same walk takes the
    // files the archive must hold.
    auto inputs =
        std::make_shared<ExpectedInputs>(ExpectedZpaqInputs(items, stored, in.hooks.processEvents));
    out.EmptiedLinkCount = inputs->linkCount;
    out.EmptiedLinks = inputs->links;
    out.ZpaqInputs = std::move(inputs);
    return 0;
}

} // namespace

int CheckInputSizeLimits(const CreateInputs& in, int64_t maxPerItem, int64_t maxTotal,
                         const std::string& scope) {
    if (in.controls.Checked("CheckBoxSeparate")) {
        const long number = std::strtol(scope.c_str(), nullptr, 10);
        if (number < 1 || size_t(number) > in.addList.DataRowCount()) return 0;
        return int64_t(in.addList.Row(size_t(number - 1)).bytes) < maxPerItem ? 0 : -1;
    }
    int64_t total = 0;
    for (const JobListRow& row : in.addList.Rows()) {
        if (int64_t(row.bytes) >= maxPerItem) return -1;
        total += int64_t(row.bytes);
    }
    return total < maxTotal ? 0 : -1;
}

int BuildPaqArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    out.BackendKey = "PAQ";
    out.OperationWord = "archive";
    out.ToolLabel = "zpaq";
    if (in.addList.Empty()) return -1;
    int built = -1;
    switch (in.controls.Index("RadioGroupPaq")) {
    case 0:
        built = BuildLpaq(in, scope, out);
        break;
    case 1:
        built = BuildPaq8o(in, scope, out);
        break;
    case 2:
        built = BuildZpaq(in, scope, out);
        break;
    default:
        return -1;
    }
    if (built != 0) return -1;
    out.JobId = extract::MakeJobId("PAQ");
    return out.Cmd.empty() ? -1 : 0;
}

} // namespace create
