/*
 * Writes, recognises and carries out the script lines that work in a temporary stage folder. One
 * line makes the folder, commands name it through a placeholder word, and a last line removes it.
 * MakeStageFolder creates the real folder and WordsWithStage puts its path into a command's words.
 * For two commands joined by a file, a wrapper around the first records its failure beside that
 * file and a wrapper around the second ends with it, which KeptFailureOf then reads back. Builders
 * and recognisers share the same constants, so a change to one of these texts affects both.
 */
#include "util/ScriptSteps.h"

#include "platform/CommandWords.h"
#include "platform/PrivateTempFolder.h"
#include "platform/TemporaryBeside.h"
#include "util/FileNameRules.h"
#include "util/ToolErrorLines.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace script_steps {

namespace {

const std::string kStageName = kStage;
// MakeStageLine writes this head and ParseMakeStageLine looks for it, up to the point where a
// pattern or the closing bracket follows.
const std::string kMakeHead = "stage=$(mktemp -d";
// Named for what it is, should a killed run leave one behind.
const char* const kStagePattern = "/.tessaro-stage-XXXXXXXXXX";

// $1 the file the command's output goes into, then the command: its failure is written beside
// that file, for the line that reads the file to end with it.
// What it says goes on to the standard error and into a file beside that one as well. Run under
// the name of a stream tool's stage, a warning (1) whose words name damage is kept as the
// failure (2) the task window makes of it.
const std::string& KeepFailureProgram() {
    // Built once and compared word for word by WordsBeforeCommand, so a script line holding a
    // different wording of this program counts as an ordinary command.
    static const std::string program = [] {
        std::string damage;
        // The signs are plain words: no quote, "$", "`" or "\\" to escape.
        for (const std::string_view sign : DamageSigns())
            damage += " -e \"" + std::string(sign) + "\"";
        // The exit code travels through "$f.code" because the left side of a pipe runs in a
        // subshell, whose variables are lost. The command's output goes to "$f", so just its error
        // output reaches tee. A failing /usr/bin/tar with code 2 leaves "2 tar" in "$f.failed";
        // after success that file isn't written. The closing "exit 0" leaves the reporting to the
        // second wrapper.
        return "f=$1; shift; { \"$@\" > \"$f\"; echo \"$?\" > \"$f.code\"; } 2>&1 | tee "
               "\"$f.said\" >&2; read c < \"$f.code\"; if [ \"$c\" -eq 1 ] && [ \"$0\" = "
               "into-stage-of-stream ] && grep -qiF" +
               damage +
               " \"$f.said\"; then c=2; fi; [ \"$c\" -eq 0 ] || echo \"$c ${1##*/}\" > "
               "\"$f.failed\"; exit 0";
    }();
    return program;
}
const char* const kKeepFailureName = "into-stage";
const char* const kKeepStreamFailureName = "into-stage-of-stream";

// $1 that file, then the command that reads it: it runs whatever the first command did, and
// ends with the first command's failure when there was one.
const char* const kAfterStageProgram =
    "f=$1; shift; \"$@\"; c=$?; if [ -s \"$f.failed\" ]; then read c p < \"$f.failed\"; fi; "
    "exit \"$c\"";
const char* const kAfterStageName = "from-stage";

// How many words of an own program come before the command it runs (sh, -c, the program, its
// name, the file); 0 when it runs none.
size_t WordsBeforeCommand(const std::vector<std::string>& words) {
    // Five words of wrapper and at least one of the command, so index 5 exists whenever 5 is
    // returned.
    if (words.size() < 6 || words[0] != "sh" || words[1] != "-c") return 0;
    if (words[2] == KeepFailureProgram() &&
        (words[3] == kKeepFailureName || words[3] == kKeepStreamFailureName))
        return 5;
    if (words[2] == kAfterStageProgram && words[3] == kAfterStageName) return 5;
    return 0;
}

bool IsSwitchHead(const std::string& text) {
    // "-o" passes; a lone "-" and "--out" don't, as a second dash is no letter or digit.
    if (text.size() < 2 || text[0] != '-') return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

bool IsOwnProgram(const std::vector<std::string>& words) {
    return WordsBeforeCommand(words) > 0;
}

} // namespace

// Splits a word such as "-o", mark, "/sub/a" into what stands before and after the mark. Only the
// first place the mark occurs is tried, and parts is left alone when the answer is false.
bool IsMarkedWord(const std::string& word, const std::string& mark, StageWord* parts) {
    const size_t at = word.find(mark);
    if (at == std::string::npos) return false;
    const std::string before = word.substr(0, at);
    const std::string after = word.substr(at + mark.size());
    if (!before.empty() && !IsSwitchHead(before)) return false;
    // The mark must end the word or be followed by a slash; otherwise a longer name that merely
    // starts like it would match.
    if (!after.empty() && after[0] != '/') return false;
    if (parts) *parts = {before, after};
    return true;
}

bool IsStageWord(const std::string& word, StageWord* parts) {
    return IsMarkedWord(word, kStageName, parts);
}

std::string StageWordAt(const StageWord& parts, const std::string& stage) {
    return parts.before + stage + parts.after;
}

std::string StageWordText(const std::string& before, const std::string& after) {
    return QuoteForCommandLine(before + kStageName + after);
}

std::string MakeStageLine(const std::string& folder) {
    std::string base = folder.empty() ? std::string(kCacheStageFolder) : folder;
    // The pattern brings its own slash, so "/tmp/" becomes "/tmp" first. A lone "/" is kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return kMakeHead + " " + QuoteForCommandLine(base + kStagePattern) + ")";
}

std::string RemoveStageLine() {
    return "rm -rf " + StageWordText("", "");
}

bool ParseMakeStageLine(const std::string& line, std::string& pattern) {
    if (line.rfind(kMakeHead, 0) != 0 || line.empty() || line.back() != ')') return false;
    // The head doesn't end in a bracket, so a line that passed the test above is at least one
    // character longer and the length can't wrap below zero.
    const std::string inside = line.substr(kMakeHead.size(), line.size() - kMakeHead.size() - 1);
    const std::vector<std::string> words = platform::SplitCommandWords(inside, false);
    if (words.size() > 1) return false;
    pattern = words.empty() ? std::string() : words.front();
    // No words means a bare "mktemp -d", reported as an empty pattern. With a pattern, the blank
    // is required, so that letters run onto "-d" aren't taken for one.
    return words.empty() || inside.front() == ' ';
}

std::string CacheStageFolder(std::string& why) {
    // As the XDG rules read the variable: a path that is not absolute is no cache folder.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (cache != nullptr && cache[0] == '/')
        base = cache;
    else if (home != nullptr && home[0] == '/')
        base = std::string(home) + "/.cache";
    if (base.empty()) {
        why = "No folder for the script's stage: neither XDG_CACHE_HOME nor HOME names one";
        return "";
    }
    const std::string folder = base + "/tessaro/scripts/";
    // The parent comes first, as the scripts folder is created inside it.
    if (!platform::EnsurePrivateFolderAndParents(base + "/tessaro/") ||
        !platform::EnsurePrivateFolder(folder)) {
        why = "Not a private folder of this user: " + folder;
        return "";
    }
    return folder;
}

// The shell form of what MakeStageFolder does, for a script that runs on its own. Patterns below
// the cache stage folder get the folder made and checked first; others go straight to mktemp.
std::string ShellMakeStageCommand(const std::string& pattern) {
    const auto quoted = [](const std::string& word) {
        std::string text = "'";
        // A single quote can't stand inside single quotes, so the text is closed, an escaped quote
        // added and the text reopened: it's becomes 'it'\''s'.
        for (char c : word)
            text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return text + "'";
    };
    const std::string head = std::string(kCacheStageFolder) + "/";
    if (pattern.rfind(head, 0) != 0) return "mktemp -d " + quoted(pattern);
    // The folders are checked as the Launch task checks them: the user's own, no link, open to
    // nobody else.
    return "umask 077; c=${XDG_CACHE_HOME-}; case $c in /*) ;; *) c=$HOME/.cache ;; esac; "
           "mkdir -p \"$c/tessaro/scripts\" && for f in \"$c/tessaro\" \"$c/tessaro/scripts\"; "
           "do if [ ! -d \"$f\" ] || [ -L \"$f\" ] || [ ! -O \"$f\" ] || "
           "[ -n \"$(find \"$f\" -maxdepth 0 -perm /077)\" ]; then "
           "echo \"Not a private folder of this user: $f/\" >&2; exit 1; fi; done && "
           "mktemp -d \"$c/tessaro/scripts/\"" +
           quoted(pattern.substr(head.size()));
}

// Returns the path of the new folder, or an empty text with the reason in why. An empty pattern
// takes the temporary folder, and one below the cache stage folder is moved to the real cache
// path.
std::string MakeStageFolder(const std::string& pattern, std::string& why) {
    std::string path = pattern;
    const std::string head = std::string(kCacheStageFolder) + "/";
    if (path.empty()) {
        const char* temporary = std::getenv("TMPDIR");
        path = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
               "/tmp.XXXXXXXXXX";
    } else if (path.rfind(head, 0) == 0) {
        const std::string folder = CacheStageFolder(why);
        if (folder.empty()) return "";
        path = folder + path.substr(head.size());
    }
    // Every "X" at the end is random, as mktemp -d makes them (mkdtemp takes six).
    const size_t slash = path.rfind('/');
    size_t marks = 0;
    while (marks < path.size() && path[path.size() - 1 - marks] == 'X')
        ++marks;
    // For "/tmp/tmp.XXXXXXXXXX" the slash is at 4, marks is 10 and the length 19, which leaves the
    // four characters "tmp.". Without a slash, npos + 1 wraps to 0 and the result goes unused.
    const std::string mark = path.substr(slash + 1, path.size() - marks - slash - 1);
    if (slash == std::string::npos || marks != platform::kTemporaryRandomLength) {
        // mkdtemp writes the chosen name into its argument, so it needs a writable copy ending in
        // a zero byte.
        std::vector<char> text(path.begin(), path.end());
        text.push_back('\0');
        if (::mkdtemp(text.data()) != nullptr) return text.data();
    } else {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string folder = platform::TemporaryNameIn(path.substr(0, slash + 1), mark);
            // mkdir fails on a name that is already taken, so a folder made by someone else isn't
            // adopted. That failure alone is worth another random name.
            if (::mkdir(folder.c_str(), 0700) == 0) return folder;
            if (errno != EEXIST) break;
        }
    }
    why = "mktemp: failed to create directory via template '" + path + "': " + std::strerror(errno);
    return "";
}

std::string KeepFailureIntoLine(const std::string& fileWord, const std::string& commandLine,
                                bool streamTool) {
    // The name after the program becomes $0 in the shell, which is how the program learns whether
    // it serves a stream tool. fileWord and commandLine are inserted as they are, so the caller
    // must have quoted them.
    return "sh -c " + QuoteForCommandLine(KeepFailureProgram()) + " " +
           (streamTool ? kKeepStreamFailureName : kKeepFailureName) + " " + fileWord + " " +
           commandLine;
}

std::string AfterKeptFailureLine(const std::string& fileWord, const std::string& commandLine) {
    return "sh -c " + QuoteForCommandLine(kAfterStageProgram) + " " + kAfterStageName + " " +
           fileWord + " " + commandLine;
}

// Looks past a wrapper: for sh, -c, the program, "into-stage", the file and tar, the answer is
// tar.
std::string ProgramOfLine(const std::vector<std::string>& words) {
    const size_t before = WordsBeforeCommand(words);
    return words.size() > before ? words[before] : std::string();
}

// Works on the words of the second wrapper, with the stage's real path already in place, as
// words[4] is opened as a file. False means that no failure was recorded, and the texts in failure
// are then left as they were.
bool KeptFailureOf(const std::vector<std::string>& words, KeptFailure& failure) {
    if (WordsBeforeCommand(words) == 0 || words[2] != kAfterStageProgram) return false;
    const std::string& file = words[4];
    std::ifstream failed(file + ".failed");
    if (!(failed >> failure.code >> failure.program) || failure.code == 0) return false;
    std::ifstream said(file + ".said", std::ios::binary);
    std::string line;
    failure.said.clear();
    failure.words.clear();
    constexpr size_t kKeptBytes = 16384;
    while (std::getline(said, line)) {
        // Ends up as the last line that isn't blank.
        if (line.find_first_not_of(" \t\r") != std::string::npos) failure.said = line;
        failure.words += line + "\n";
        // Cutting back to 16384 bytes only once 32768 are passed avoids moving the text for every
        // line; up to 32768 bytes can therefore remain.
        if (failure.words.size() > 2 * kKeptBytes)
            failure.words.erase(0, failure.words.size() - kKeptBytes);
    }
    return true;
}

// Words typed in quotes are quoted again and bare ones stay bare, so that a "|" between commands
// remains an operator.
std::string CommandOfLine(const std::string& line) {
    const std::vector<platform::CommandWord> typed = platform::SplitTypedCommandWords(line);
    const size_t before = WordsBeforeCommand(TextsOf(typed));
    if (before == 0) return line;
    std::string command;
    for (size_t i = before; i < typed.size(); ++i)
        command += (command.empty() ? "" : " ") +
                   (typed[i].quoted ? QuoteForCommandLine(typed[i].text) : typed[i].text);
    return command;
}

bool IsCommentLine(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '#';
}

std::string ArchiveSectionLine(const std::string& archive) {
    // Quoted as a builder quotes a path, so that its quotes stay balanced.
    return "# " + QuoteForCommandLine(VisibleName(archive));
}

bool IsOwnStepLine(const std::string& line) {
    if (IsCommentLine(line)) return true;
    std::string pattern;
    if (ParseMakeStageLine(line, pattern)) return true;
    return IsOwnProgram(platform::SplitCommandWords(line, false));
}

// The quotes decide: a quoted "|" is an ordinary argument.
bool IsOwnOperator(const platform::CommandWord& word) {
    return !word.quoted && (word.text == "|" || word.text == kOutputInto);
}

bool WordsWithStage(const std::string& line, const std::string& stage,
                    std::vector<platform::CommandWord>& words) {
    words = platform::SplitTypedCommandWords(line);
    for (platform::CommandWord& word : words) {
        StageWord parts;
        if (!IsStageWord(word.text, &parts)) continue;
        // Without a stage folder the placeholder can't be filled in, so the line is refused; lines
        // that don't use it still pass.
        if (stage.empty()) return false;
        // The text alone changes and the word is not split again, so a blank in the stage's path
        // does no harm.
        word.text = StageWordAt(parts, stage);
    }
    return true;
}

std::string QuotedCommand(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + QuoteForCommandLine(word);
    return line;
}

std::string OwnLineWord(const std::string& text) {
    // A slash isn't in the plain set, so paths go through the quoting, as does the empty text.
    const bool plain =
        !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789-=_.") == std::string::npos;
    return plain ? text : QuoteForCommandLine(text);
}

// The quoted marks are lost here, so IsOwnOperator has to be asked before.
std::vector<std::string> TextsOf(const std::vector<platform::CommandWord>& words) {
    std::vector<std::string> texts;
    texts.reserve(words.size());
    for (const platform::CommandWord& word : words)
        texts.push_back(word.text);
    return texts;
}

} // namespace script_steps
