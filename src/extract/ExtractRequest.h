#pragma once

#include "listing/FilterSwitches.h"
#include "platform/FeederCopy.h"
#include "util/ToolResolver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What an extraction command builder reads and what it hands back. The caller fills the inputs
// from the option pages, the password window, the listing and the extraction list; a builder
// never reads a window. Every extract, list, test, info, preview, extract-and-run, drag-out and
// delete-inside-an-archive run of an archiver starts from one of these builds.
namespace extract {

// A row of the browser's listing as the builders see it.
struct ListingEntry {
    std::string archivePath; // the entry path inside the archive, "/" separated, as written
    bool isFolder = false;
    bool marked = false;
};

// The windows' parts of a build: messages and questions. Every hook may be empty: an empty
// question hook answers No, an empty writability hook accepts the folder.
struct ExtractHooks {
    std::function<void(const std::string&)> showWarning;
    std::function<void(const std::string&)> showError;
    std::function<bool(const std::string&)> askYesNo; // true only for Yes
    // May replace the folder by another one the user picks; false when the user gives up.
    std::function<bool(std::string& folder)> ensureWritableOutput;
    // The language text of a number; empty: the built-in English text.
    std::function<std::string(int)> text;
};

struct ExtractInputs {
    // The archive: the current extraction-list row (full path) or the open archive.
    std::string archive;
    bool forExtractionList = false; // the extract page's status caption is "Extracting:"
    std::string openArchive;        // the browser's open archive (EditOpenIn)
    std::string backendKey = "UN7Z";

    // Output: the folder the extract page gives, and the work folders of the option pages.
    std::string outputFolder;
    std::string workTempFolder;    // empty: the output folder itself
    std::string previewFolderName; // the open archive's preview folder name
    std::string workDirSwitch;     // 7z's work-folder switch for deletions, "" none
    bool newFolderPerArchive = false;
    bool forceNewFolder = false; // drag-out and extract-to menus
    bool twoStepActive = false;
    bool consolePageShown = false;
    bool scriptPageShown = false;
    bool extractAllForRun = false;

    // Settings.
    ToolLocations tools;
    int32_t overwritePolicy = 1;  // 0 skip, 1 rename new, 2 rename old, 3 overwrite, 4 ask
    int32_t consoleInterface = 2; // 0 console, 1 GUI and console, 2 the task window
    int32_t processMode = 0;
    int32_t listingEncoding = 0;
    int32_t zipEncoding = 0;
    std::string zipCodePage;
    bool wimSecurity = false;
    bool wimStreams = false;
    bool zoneIdentifier = false;
    bool archiveTimeFromNewest = false;
    bool nonVerbose = true;
    // A quiet extraction still writes its errors: the staged job leaves out what they name.
    bool errorsNamed = false;
    // The tool writes into a staging folder whose walk judges every link: 7-Zip writes the links
    // it would refuse as dangerous ("-snld"), those that stay inside the folder come back.
    bool linksJudgedByStaging = false;
    std::string syntaxTag = "last";
    bool utcTimes = false;
    bool excludeEmptyFolders = false;
    bool tarPipe = false;
    bool untarPipeEnabled = false;
    // The TAR of name.tar.zst and the like is read too: its tool writes the TAR to its standard
    // output, which is staged as a TAR file that 7-Zip reads as any TAR (StagedTar.h).
    bool readsInnerTar = false;
    // The archive (a compressed TAR) shows the entries of its TAR, read from the stream its tool
    // writes, as no copy of the TAR has room: an extraction of entries reads that stream.
    bool readsTarStream = false;
    bool forceConsolePassword = false;
    bool limitKeyfileSize = true;
    int32_t workingDirectory = 0; // 5: no work folder, so no preview
    bool ignorePathsDisplayed = false;
    bool ignorePathsSelected = false;
    bool ignorePathsForRun = false;
    bool editNonCanonical = false;
    int32_t compliance = 0;
    bool integratedExtrac32 = true;
    bool extractUnsupportedWithProgram = false;
    bool nativeDragDrop = true;
    bool rar5WithPlugin = false; // the unrar plug-in reads this RAR5 archive

    // The extract page.
    int32_t extractAction = 0; // 0 extract, 1 without path, 2 list, 3 list with details, 4 test
    int32_t pathMode = 0;      // 0 relative, 1 full, 2 absolute
    int32_t arcAction = 0;
    int32_t arcOverwrite = 1;
    int32_t aceAction = 0;
    std::string customExecutable;
    std::string customParameters;
    int32_t customSyntax = 0;
    // "Restore to absolute paths": zpaq still writes below the staging folder, and the job
    // brings the entries stored with absolute names from there to those paths.
    bool zpaqAbsolutePaths = false;
    bool zpaqAllRevisions = false;      // "Extract separately all revisions"
    bool zpaqFullPaths = false;         // "Full paths": the stored paths are kept whole
    bool overwriteSingleStream = false; // "Overwrite existing files" of zpaq, brotli and zstd
    bool zstdKeepOnErrors = false;
    bool kivRestoreAttributes = false;
    bool kivBatchTestReport = false; // the reporting setting batch testing sets
    std::string extractionListName;  // name column of the current extraction-list row

    // The password window.
    std::string password;
    std::string keyfile;

    // Filters and selection.
    listing::AdvancedFilters advancedFilters;
    std::string browserFilter;
    bool browserFilterRecursive = false;
    bool flatView = false;
    bool browserPageShown = true;
    std::vector<ListingEntry> listing;
    int focusedRow = -1;                     // index into listing
    std::vector<std::string> extractionList; // full paths of the extraction list's rows

    ExtractHooks hooks;
};

// What a built extraction asks its tool to write, so that a run that stops part way can name
// the entries it never reached. Unknown where patterns or filters choose the entries.
struct AskedEntries {
    bool known = false;
    bool flat = false; // each file lands under its leaf name ("e")
    // The entries chosen, each with what lies below it; empty: the whole archive.
    std::vector<std::string> paths;
    // The tool is given each of the paths as an entry's name: one it wrote nothing of named no
    // entry it holds.
    bool byName = false;
};

struct ExtractResult {
    std::string Cmd;
    std::string JobId;
    std::string OutDir;
    std::string OperationWord;
    std::string ToolLabel;
    std::string ArchiverStdinText;
    int32_t PasswordTypedInConsole = 0;
    std::string Rar5Marker;
    std::string ExtractedItemName;
    std::string ExtractAllItemPath;
    std::string ExtractAllFolder;
    std::string PreviewFolder;
    std::string PreviewArchive;
    bool PreviewActive = false;
    // The folder the child runs in; empty: the program's own.
    std::string WorkingFolder;
    // The console interface for this run (the "ask" overwrite policy switches it).
    int32_t consoleInterface = 2;
    // The backend key the dispatcher used.
    std::string backendKey;
    // A list file of selected names the command reads; the caller removes it after the run.
    std::string ListFile;
    // The command writes the inner TAR of a compressed TAR to its standard output: the job runs
    // it into the TAR's stage (OutputFile) and unpacks the staged TAR as any TAR file.
    bool StagesInnerTar = false;
    // OutDir names the one file the tool writes (a single-stream tool): what it names as failed
    // is that file, whatever path its words give (lzip names its archive).
    bool WritesOneFile = false;
    // The list or test of a compressed TAR's TAR: this writes the TAR to its standard output
    // (ArchiverStdinText, when given, is its standard input), which is staged as a file and
    // listed or tested as any TAR file is; Cmd reads that TAR on its standard input, as a
    // script's pipe gives it. Empty: Cmd reads the archive.
    std::string TarStageCmd;
    // The file the command's standard output goes into, made anew by the run; empty: none.
    std::string OutputFile;
    // The command whose standard output is the command's standard input (the tool that writes
    // a compressed TAR's TAR), and the file that keeps a copy of what it gives, made anew by the
    // run, given up before its disk keeps less than FeederCopyRoomKept free bytes; empty: none.
    std::string FeederCmd;
    std::string FeederCopyFile;
    uint64_t FeederCopyRoomKept = 0;
    // A command run on the copy as soon as it is whole, while the command still reads (its
    // outcome in the run's FeederCopyEnd); empty: none.
    std::vector<std::string> FeederCopyCheckWords;
    // Sees the bytes 7-Zip reads from the first stage without a whole copy; empty: none.
    platform::StreamWatch FeederWatch;
    // 7-Zip writes the TAR's files onto the copy's disk: what the copy holds ahead counts as taken.
    bool FeederCopyLeadTaken = false;
    // The free room the disk of the folder the tool writes into keeps: the run is stopped before
    // its writes take it (the program's own copy of unknown size in the work folder); 0: none.
    uint64_t RoomKept = 0;
    // The staged TAR the command reads (the inner TAR stage's 7z); empty: none.
    std::string StagedTar;
    AskedEntries Asked;
    // The tool's filter reaches more than the entries asked (cabextract takes one pattern, and
    // matches it without regard to case): what lies outside Asked.paths is dropped before
    // anything is brought in.
    bool WritesMoreThanAsked = false;
    // The tool appends every entry name to its target folder (zpaq's "-to"): a name that begins
    // with a separator or a drive ("/home/u/a", "C:/a") lands inside that folder too.
    bool NamesUnderTarget = false;
    // The whole archive goes into that target folder, so the lone chain of folders every name
    // begins with (an archive made with absolute paths) is brought up into it afterwards.
    bool CollapsesTargetChain = false;
    // The entries stored with absolute names ("/home/u/a") go from the target folder back to
    // those paths; the others stay in the output folder.
    bool RestoresAbsolutePaths = false;
    // The tool was asked to overwrite existing files ("-f"): what it wrote replaces the files of
    // the same names where it is brought in.
    bool ReplacesExisting = false;
};

// True for "/x", "\x" and "X:..." (archives made on Windows carry such names).
bool IsAbsolutePath(const std::string& path);

} // namespace extract
