/*
 * Maps the one-shot switch words of the command line to what they start, and builds the command
 * text for listing or testing an archive. FindOneShotSwitch looks an argument up in one table,
 * whose rows carry the kind and, for extractions, the rules. BuildListOrTestCommand picks the
 * backend by the archive's class and fills its output with the key, the command and the way a
 * password gets there. Paths go through Quoted before they join a command line.
 */
#include "app/start/CommandLineSwitches.h"

#include "listing/BackendChoice.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"

#include <filesystem>

namespace {

using K = OneShotKind;

OneShotSwitch Extraction(const char* word, const char* destination, const char* folderRule,
                         const char* deleteAfterRule) {
    return {word, K::Extract, destination, folderRule, deleteAfterRule};
}

OneShotSwitch Plain(const char* word, OneShotKind kind) {
    return {word, kind, "", "", ""};
}

std::string AsciiUpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Quoted(const std::string& path) {
    return QuoteForCommandLine(GuardFileName(path, 0));
}

// The tool in its own folder of BinFolder; with "[use system 7z]" above 1 the bare name from
// PATH for the tools whose system programs speak the same syntax.
std::string ToolProgram(const ListOrTestRequest& in, const std::string& name, bool systemAllowed) {
    // 0 and 1 stay with the bundled tool, 2 gives the bare name. Callers pass false for unace and
    // arc, so those two are bundled whatever the setting.
    if (systemAllowed && in.tools.UseSystem7z > 1) return name;
    return ResolveBundledTool(in.tools, name, name).command;
}

} // namespace

// Words must be in lower case here, because FindOneShotSwitch lowers the argument before
// comparing. In the extraction rows a final "i" goes with "ignore", and the folder and smart words
// share the rule "smart". The table is built on the first call and lives until the program ends,
// so the reference may be kept.
const std::vector<OneShotSwitch>& OneShotSwitches() {
    static const std::vector<OneShotSwitch> table = {
        Extraction("-ext2here_", "", "", "complete"),
        Extraction("-ext2folder_", "", "smart", "complete"),
        Extraction("-ext2smart_", "", "smart", "complete"),
        Extraction("-ext2newfolder_", "", "newfolder", "complete"),
        Extraction("-ext2herei", "", "", "ignore"),
        Extraction("-ext2folderi", "", "smart", "ignore"),
        Extraction("-ext2smarti", "", "smart", "ignore"),
        Extraction("-ext2newfolderi", "", "newfolder", "ignore"),
        Extraction("-ext2simple", "simple", "", "complete"),
        Extraction("-ext2simplesmart", "simple", "smart", "complete"),
        Extraction("-ext2simplefolder", "simple", "smart", "complete"),
        Extraction("-ext2simplenewfolder", "simple", "newfolder", "complete"),
        Extraction("-ext2to", "askto", "", "complete"),
        Extraction("-ext2tosmart", "askto", "smart", "complete"),
        Extraction("-ext2tofolder", "askto", "smart", "complete"),
        Extraction("-ext2tonewfolder", "askto", "newfolder", "complete"),
        Extraction("-ext2simplei", "simple", "", "ignore"),
        Extraction("-ext2simplefolderi", "simple", "smart", "ignore"),
        Extraction("-ext2simplesmarti", "simple", "smart", "ignore"),
        Extraction("-ext2simplenewfolderi", "simple", "newfolder", "ignore"),
        Extraction("-ext2toi", "askto", "", "ignore"),
        Extraction("-ext2tofolderi", "askto", "smart", "ignore"),
        Extraction("-ext2tosmarti", "askto", "smart", "ignore"),
        Extraction("-ext2tonewfolderi", "askto", "newfolder", "ignore"),
        Plain("-add2wipe", K::Wipe),
        Plain("-add2compare", K::Compare),
        Plain("-ext2list", K::List),
        Plain("-ext2test", K::Test),
        Plain("-ext2browse", K::Browse),
        Plain("-ext2browseasarchive", K::BrowseAsArchive),
        Plain("-ext2browsepath", K::BrowsePath),
        Plain("-ext2commandprompt", K::CommandPrompt),
        Plain("-setcomment", K::Comment),
        Plain("-setcommentf", K::Comment),
        Plain("-removecomment", K::Comment),
        Plain("-tessarolanguage", K::Language),
        Plain("-tessaroreset", K::Reset),
        Plain("-tessarototalreset", K::TotalReset),
    };
    return table;
}

// The whole word has to match: "-EXT2List" finds the row "-ext2list", "-ext2listx" finds none.
std::optional<OneShotSwitch> FindOneShotSwitch(const std::string& argument) {
    const std::string lower = AsciiLowerCase(argument);
    for (const OneShotSwitch& row : OneShotSwitches())
        if (lower == row.word) return row;
    return std::nullopt;
}

// These two words have no row in the table, so FindOneShotSwitch does not find them and callers
// must ask here.
bool IsDropExtractionSwitch(const std::string& argument) {
    const std::string lower = AsciiLowerCase(argument);
    return lower == "-qdrop" || lower == "-qdropp";
}

// Written as a list of exceptions: a new kind hides the window unless it is added here.
bool HidesMainWindow(OneShotKind kind) {
    return kind != K::Comment && kind != K::Language && kind != K::Reset && kind != K::TotalReset;
}

// "../b.zip" with the current folder "/home/a" becomes "/home/a/../b.zip" and then "/home/b.zip".
// This works on the text alone: the file need not exist and links are not followed. An empty item
// must leave first, or it would turn into the current folder.
std::string ExpandItemPath(const std::string& item, const std::string& currentFolder) {
    if (item.empty()) return item;
    std::filesystem::path path(item);
    if (path.is_relative()) path = std::filesystem::path(currentFolder) / path;
    return path.lexically_normal().string();
}

std::string NotImplementedWarning(const std::string& item, const std::string& text) {
    return AsciiUpperCase(LowerCaseExtension(item)) + " " + text;
}

std::string InstanceCommandText(const std::string& programPath, const std::string& switchWord,
                                const std::string& path) {
    return Quoted(programPath) + " " + switchWord + " " + Quoted(path);
}

// Returns 0 with a command, or -1 for a class that has none; then the key and command are empty,
// though operationWord is set. A mode other than "l" counts as a test, and the mode goes onto the
// unace, arc and 7z lines as it stands.
int BuildListOrTestCommand(const ListOrTestRequest& in, ListOrTestCommand& out) {
    out = {};
    const std::string archive = Quoted(in.archive);
    out.operationWord = in.mode == "l" ? "list" : "test";
    switch (in.archiveClass) {
    case kClassNone:
    case kClassKiv:
    case kClassPaq:
    case kClassQuadBalzBcm:
    case kClassLpaq:
        return -1;
    case kClassAce:
        out.backendKey = "UNACE";
        out.command = ToolProgram(in, "unace", false) + " " + in.mode + " " + archive;
        return 0;
    case kClassArc:
        out.backendKey = "UNARC";
        // Passwords stand in quotes on every line, so a blank never splits one.
        out.command = ToolProgram(in, "arc", false) + " " + in.mode + " " + archive + " " +
                      QuoteForCommandLine("-p" + in.password);
        return 0;
    case kClassZpaq: {
        out.backendKey = "UNZPAQ";
        const std::string word = in.mode == "l" ? "l" : "x";
        out.command = ToolProgram(in, "zpaq", true) + " " + word + " " + archive;
        if (word == "x") out.command += " -test";
        // The key in quotes too, as every zpaq line holds it.
        std::string key = in.plainZpaq ? std::string() : "-key " + QuoteForCommandLine(in.password);
        // The password is left off the line and the tool gets its own console for it. A plain
        // archive does not come in here, so it gets neither key nor console.
        if (in.forceConsolePassword == 1 && !in.plainZpaq) {
            key = "-key";
            out.ownConsole = true;
        }
        if (!key.empty()) out.command += " " + key;
        return 0;
    }
    case kClassBrotli:
    case kClassZstd:
    case kClassLzip:
        out.backendKey = in.archiveClass == kClassBrotli ? "UNBROTLI"
                         : in.archiveClass == kClassZstd ? "UNZSTD"
                                                         : "UNLZIP";
        // These tools are run with -t even for mode "l", so the word is set to match. The tool's
        // name is derived from backendKey, which must be assigned before.
        out.operationWord = "test";
        out.command =
            ToolProgram(in, listing::StreamToolOfKey(out.backendKey), true) + " -t " + archive;
        return 0;
    default:
        break;
    }
    out.backendKey = "UN7Z";
    if (in.rar5WithPlugin) {
        out.command = ResolveUnrar(in.tools).command + " lb " +
                      QuoteForCommandLine("-p" + in.password) + " " + archive;
        return 0;
    }
    // A quiet test still keeps 7-Zip's error lines: they name the damage it met.
    const std::string logSwitches = in.nonVerbose7zLog != 1 ? " -bb1 -bse1 -bsp2"
                                    : in.mode == "t"        ? " -bb0 -bse1 -bsp2"
                                                            : " -bb0 -bse0 -bsp2";
    // Tags "16" and "17" leave -xtd out; any other tag, an empty one too, counts as knowing it.
    const bool knowsXtd = in.sevenZipSyntaxTag != "17" && in.sevenZipSyntaxTag != "16";
    const std::string emptyFolders = knowsXtd && in.excludeEmptyFolders == 1 ? " -xtd" : "";
    // "-spd": a "*" or "?" in the archive's name is part of the name, not a search.
    const std::string literal = HoldsWildcard(in.archive) ? " -spd" : "";
    // Each optional part brings its own leading blank and is empty when unused. Mode "t" with a
    // quiet log, no -xtd and an archive named a*.zip gives "t -spd -bb0 -bse1 -bsp2" and then the
    // archive.
    out.command = ResolveSevenZip(in.tools).command + " " + in.mode + literal + logSwitches +
                  emptyFolders + " " + archive;
    // The password goes to 7z's standard input, never on its command line.
    if (in.forceConsolePassword == 1)
        out.ownConsole = true;
    else
        out.stdinText = in.password;
    return 0;
}
