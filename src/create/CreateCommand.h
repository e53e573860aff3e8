#pragma once

#include "config/Settings.h"
#include "create/CreateNames.h"
#include "options/JobList.h"
#include "options/OptionControls.h"
#include "util/ToolResolver.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What a creation command builder reads and what it hands back. The caller fills the inputs from
// the option model of the archive page, its input list and the password window's fields; a
// builder never reads a window.
namespace create {

struct ExpectedInputs;

// The windows' part of a build: its messages.
struct CreateHooks {
    std::function<void(const std::string&)> showWarning;
    std::function<void(const std::string&)> showError;
    std::function<std::string(int)> text; // the language text of a number; empty: English
    std::function<void()> processEvents;  // called now and then during long scans
};

// The advanced filters of the archive page.
struct CreateFilters {
    bool active = false;
    std::vector<std::string> include;     // "Include only" lines
    std::vector<std::string> exclude;     // exclusion lines
    std::vector<std::string> includeAlso; // "Include also" lines
    bool recurseInclude = false;
    bool recurseExclude = false;
    bool recurseIncludeAlso = false;
};

// A row that the conversion of an existing archive made of that archive.
struct ConvertedSource {
    std::string archiveBase;       // the archive's path without its extensions: the output's name
    bool entriesAreInputs = false; // the folder's entries go in at the top, not the folder
};

struct CreateInputs {
    CreateInputs(const OptionControls& controls, const Settings& settings, const JobList& addList)
        : controls(controls), settings(settings), addList(addList) {}

    const OptionControls& controls;
    const Settings& settings;
    const JobList& addList;

    std::string formatWord;         // FormatWord: "7z", "zip", "bz2", "gz", "xz", "wim", "tar"
    std::string sevenZipMethodWord; // SevenZipMethodWord
    bool selfExtracting = false;    // SelfExtractingFormat
    ToolLocations tools;
    int32_t consoleInterface = 2; // the active "[console binaries interface]"

    // The password window.
    std::string password;
    std::string keyfile;
    bool encryptNames = false; // CheckBoxEncFn

    bool updatingOpenArchive = false;
    std::string openArchive;            // EditOpenIn
    bool rarAvailable = false;          // RarAvailable: a rar program was found
    std::string rarProgram;             // the rar found; empty: EditNameCustom
    bool keepCustomArchiveName = false; // KeepCustomArchiveName: the open RAR archive's own name
    bool scriptPageShown = false;
    // A script's build: a new archive keeps the name planned, which its run makes free when the
    // script runs (ScriptCreation.h).
    bool namesFreedWhenRun = false;
    bool tarPipeOffered = false; // cbtarpipe is enabled: the console sub-page is shown
    bool editedItemOpen = false;
    bool tarPrepassRunning = false;
    // "TAR before" through a pipe: the TAR stage writes the TAR to its standard output, and the
    // single-stream tool reads it from its standard input (the words of that stage, and what the
    // safety check reads of them). No TAR file is made.
    bool streamTar = false;
    std::vector<std::string> tarStreamWords;
    std::string tarStreamSwitchText;
    // With "TAR before": the TAR's name before it was made free. The archive is named after it,
    // so that a leftover TAR of the same name does not push the archive to a numbered name.
    std::string tarArchiveBase;
    // The TAR the TAR stage made, in a folder of the run's own: the input that is named as
    // tarArchiveBase.
    std::string tarStagePath;
    // The converted rows of the input list, by their paths.
    std::map<std::string, ConvertedSource> converted;
    bool formatEncrypts = true;    // the password button of the format is shown
    bool passwordRequired = false; // an encryption was asked for: no archive without a secret
    CreateFilters filters;

    // Command lines past this many bytes hand their items over in a list file.
    size_t commandLimit = 32768;
    std::string listFileFolder; // empty: the private temporary folder
    std::time_t now = 0;        // 0: the current time (names and job identifier)
    CreateHooks hooks;
};

// Work done on the inputs before the command runs, or alone when there is no command.
struct PreparationStep {
    std::string backupOf;           // a copy of this file to backupOf + ".backup"
    std::vector<std::string> words; // else this program with its arguments (exit code unread)
    std::string text;               // the step as a command text
};

// A built command: the text as logs and scripts show it, and the words that run.
struct CreateCommand {
    std::string Cmd;
    std::vector<std::string> Words;
    // One flag a word: 1 for a word that carries a path (archive, items, list file, filters);
    // the safety check reads the others.
    std::vector<char> WordIsPath;
    std::string JobId;
    std::string OutPath;
    // The rule that made OutPath free, or makes it free when a script runs.
    FreeNameRule NameRule = FreeNameRule::None;
    std::string BackendKey;
    std::string OperationWord = "archive";
    std::string ToolLabel;
    // The password the tool reads on its standard input; empty: none.
    std::string StdinText;
    bool StdinOnce = false; // the text is sent once (rar), not for every question (7z)
    // The options field as a RAR build rewrote it (never with a password); empty: unchanged.
    std::string CustomOptionsField;
    bool InteractivePassword = false; // the user types the password in the tool's own console
    std::string ListFile;             // removed by the caller after the run
    bool MakeExecutable = false;      // a self-extracting archive that runs here: made executable
    // Symbolic links that archive would give back as empty files (its module cannot make links)
    // or leave out (zpaq stores none), and the first few of their stored names: the run asks
    // before it makes the archive.
    size_t EmptiedLinkCount = 0;
    std::vector<std::string> EmptiedLinks;
    // zpaq's inputs as its builder took them (the walk that found its links): what the archive
    // must hold, taken once.
    std::shared_ptr<const ExpectedInputs> ZpaqInputs;
    std::vector<PreparationStep> Before;
    // The first stage of a pipe into the tool's standard input (the TAR stage), and what the
    // safety check reads of it; empty: none.
    std::vector<std::string> FeederWords;
    std::string FeederSwitchText;

    void AddWord(std::string word, bool isPath = false) {
        Words.push_back(std::move(word));
        WordIsPath.push_back(isPath ? 1 : 0);
    }
    // The program's file name (quoted) and the switch words joined by blanks: what the safety
    // check reads.
    std::string SwitchText() const;
};

// The language text of number, or english while no table is loaded.
std::string InputText(const CreateInputs& in, int number, const char* english);
void Warn(const CreateInputs& in, const std::string& message);
void ShowError(const CreateInputs& in, const std::string& message);

} // namespace create
