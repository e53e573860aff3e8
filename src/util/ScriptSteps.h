#pragma once

#include "platform/CommandWords.h"

#include <string>
#include <vector>

// The steps a task script takes besides the builders' commands, each one console line in the
// builders' double-quote form: the run's own stage folder (made when the script runs, removed at
// its end whatever happens), a command's standard output into a file, and small shell programs
// of the program's own whose data come as their arguments. The Launch task runs these lines
// itself; the shell script writer gives each its shell form.
namespace script_steps {

// The stage folder in a word: "$stage", "$stage/NAME", or glued to a switch ("-o$stage"). A
// builder writes every path whole, beginning with "/", so none of its words reads so.
inline constexpr const char* kStage = "$stage";

struct StageWord {
    std::string before; // the switch in front ("-o"), or empty
    std::string after;  // what follows the folder ("/x.tar"), or empty
};

// True when the word names the stage folder; parts, when given, receives what stands around it.
bool IsStageWord(const std::string& word, StageWord* parts = nullptr);
// The same for the folder another mark stands for: a switch head, the mark, "/" and a path.
bool IsMarkedWord(const std::string& word, const std::string& mark, StageWord* parts = nullptr);
// The word with the stage folder's path in its place.
std::string StageWordAt(const StageWord& parts, const std::string& stage);
// The word for the builders' line (quoted when it has to be).
std::string StageWordText(const std::string& before, const std::string& after);

// The line that makes the stage folder when the script runs (mktemp -d) inside folder, and the
// line that removes it. Without a folder the stage holds bulk data (a compressed TAR's TAR) and
// goes to the user's private folder for the scripts' stages on a disk (below the cache folder,
// never a RAM folder such as the system's temporary one), made mode 0700 and checked to be the
// user's own and no link, as the program's own work folder is.
std::string MakeStageLine(const std::string& folder);
std::string RemoveStageLine();
// True for a line MakeStageLine made; pattern receives mktemp's pattern.
bool ParseMakeStageLine(const std::string& line, std::string& pattern);
// The folder a pattern makes, as mktemp -d makes it (mode 0700); empty when it cannot, with why.
std::string MakeStageFolder(const std::string& pattern, std::string& why);
// The shell command whose output is the folder a pattern makes, as the saved script runs it.
std::string ShellMakeStageCommand(const std::string& pattern);

// The private folder of the scripts' stages, as the shell and the Launch task find it:
// $XDG_CACHE_HOME (when it is an absolute path, else ~/.cache) + "/tessaro/scripts".
inline constexpr const char* kCacheStageFolder = "${XDG_CACHE_HOME:-$HOME/.cache}/tessaro/scripts";
// That folder, made private where missing; empty when it is no private folder of the user's,
// with why.
std::string CacheStageFolder(std::string& why);

// A bare word that sends the command's standard output into the file the next word names.
inline constexpr const char* kOutputInto = ">";
// The program's own shell operators: a bare "|" between two commands, a bare ">" before the file
// a command's output goes into. Builders write every name quoted, so a quoted "|" or ">" is a
// name, whatever road runs the line.
bool IsOwnOperator(const platform::CommandWord& word);

// A command whose output goes into the file fileWord names (a stage word), its failure kept
// beside that file; then a command that reads the file, run whatever the first one did and
// ending with the first one's failure when there was one (as a tool that streams into another
// fails the pair with its own code, the second still taking in what came). A stream tool's
// (zstd, brotli, lzip) warning whose words name damage fails as the damage it names.
std::string KeepFailureIntoLine(const std::string& fileWord, const std::string& commandLine,
                                bool streamTool = false);
std::string AfterKeptFailureLine(const std::string& fileWord, const std::string& commandLine);

// The failure a line of AfterKeptFailureLine, its words given with the stage's path, ends with:
// the first command's code, its program's name and the last line it said. False when it had none.
struct KeptFailure {
    int code = 0;
    std::string program;
    std::string said;  // its last line
    std::string words; // all it said (its last bytes)
};
bool KeptFailureOf(const std::vector<std::string>& words, KeptFailure& failure);

// The command an own step of the line runs, as the line writes it; the line itself for any other.
std::string CommandOfLine(const std::string& line);

// The program a line's words run: the first word, or the command an own step above runs.
std::string ProgramOfLine(const std::vector<std::string>& words);

// Sections: a comment line ("#" first) begins one. A failing line ends its section and the run
// goes on with the next one, ending with the last failing code, as OK's job goes on with the
// next archive; the lines after the "every archive" comment run only when no section failed (the
// archives are deleted only then). Lines before the first comment are a section too, so a text
// without comments stops at its first failing line.
bool IsCommentLine(const std::string& line);
// The comment that begins an archive's lines.
std::string ArchiveSectionLine(const std::string& archive);
inline constexpr const char* kEveryArchiveLine = "# when every archive above was done:";

// Whether the line is one of the program's own steps above: its shell operators and "$" are the
// program's, not a name's.
bool IsOwnStepLine(const std::string& line);

// The words of a line the way Launch runs them: split by the double-quote rule, the stage word
// given the stage folder's path. False when a word names the stage and none was made.
bool WordsWithStage(const std::string& line, const std::string& stage,
                    std::vector<platform::CommandWord>& words);
// The words' texts.
std::vector<std::string> TextsOf(const std::vector<platform::CommandWord>& words);

// A command's words joined again as the builders write them: each quoted.
std::string QuotedCommand(const std::vector<std::string>& words);
// A word of the program's own line (a delivery's "key=value"): bare where it reads as itself,
// so that the line reads as the command it is; quoted otherwise.
std::string OwnLineWord(const std::string& text);

} // namespace script_steps
