#pragma once

#include "util/ToolResolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The switches that run one task with the main window hidden and then end the program, as data:
// each is compared as a whole string with the ASCII lower-case form of the first argument, and
// the first row that matches wins. Also the rules those runs share: how an item becomes a path,
// the list and test commands by archive class, and the run's exit code.

enum class OneShotKind {
    Extract,
    Wipe,
    Compare,
    List,
    Test,
    Browse,
    BrowseAsArchive,
    BrowsePath,
    CommandPrompt,
    Comment,
    Language,
    Reset,
    TotalReset,
};

struct OneShotSwitch {
    const char* word;
    OneShotKind kind;
    // Extraction only: "", "simple" or "askto"; "", "smart" or "newfolder"; "complete" or
    // "ignore".
    const char* destination;
    const char* folderRule;
    const char* deleteAfterRule;
};

// Every one-shot switch in the order it is compared.
const std::vector<OneShotSwitch>& OneShotSwitches();
// The row whose word equals the argument's ASCII lower-case form; none otherwise.
std::optional<OneShotSwitch> FindOneShotSwitch(const std::string& argument);
// "-qdrop" or "-qdropp" in any case.
bool IsDropExtractionSwitch(const std::string& argument);
// The comment, language and reset switches keep the window as it is; all others hide it first.
bool HidesMainWindow(OneShotKind kind);

// An item of the command line as a full path: relative ones are taken from currentFolder and
// "." and ".." are resolved by the text alone. An empty item stays empty, so that it never names
// the current folder. Every other byte ("\" too) is part of the name.
std::string ExpandItemPath(const std::string& item, const std::string& currentFolder);

// The exit code of a run of several tasks: 0 while every task ended with 0, else the last
// non-zero code.
inline void AddTaskExitCode(int& runCode, int taskCode) {
    if (taskCode != 0) runCode = taskCode;
}

// What the list and test command of one archive is built from.
struct ListOrTestRequest {
    std::string archive;         // the expanded item
    std::string mode;            // "l" lists, "t" tests
    uint16_t archiveClass = 0;   // GetArchiveClass with folders recognised
    bool rar5WithPlugin = false; // the unrar row applies
    bool plainZpaq = false;      // the signature says a ZPAQ archive without encryption
    ToolLocations tools;
    std::string password;          // the password window's, or the placeholder
    int forceConsolePassword = 0;  // "[force typing password in backend console ...]"
    int nonVerbose7zLog = 1;       // "[non-verbose output log from 7z / p7zip ...]"
    int excludeEmptyFolders = 0;   // "[7z / p7zip exclude empty folders]"
    std::string sevenZipSyntaxTag; // "16" and "17" know no -xtd
};

struct ListOrTestCommand {
    std::string backendKey;
    std::string operationWord; // "list" or "test"
    std::string command;       // the command text the task runs
    std::string stdinText;     // what the tool reads on its standard input (the 7z password)
    bool ownConsole = false;   // the tool asks for the password in its own console
};

// 0 with the command built; -1 when the class cannot be listed or tested here (Kiv, whose test
// the extraction's Kiv builder makes, PAQ, QUAD/BALZ/BCM, LPAQ and files of no supported type). 7z
// reads its password on standard input only, never from its command line; zpaq takes its key on the
// line (masked in every log).
int BuildListOrTestCommand(const ListOrTestRequest& in, ListOrTestCommand& out);

// The warning for a class that cannot be listed or tested: the item's extension upper-cased,
// with its dot, a blank and the text.
std::string NotImplementedWarning(const std::string& item, const std::string& text);

// The command text of a new instance of the program on one path ("-ext2open",
// "-ext2openasarchive"); the program path and the path are guarded and quoted.
std::string InstanceCommandText(const std::string& programPath, const std::string& switchWord,
                                const std::string& path);
