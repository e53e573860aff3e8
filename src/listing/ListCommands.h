#pragma once

#include "config/Settings.h"
#include "listing/BackendChoice.h"
#include "listing/FilterSwitches.h"
#include "listing/ListingRunner.h"
#include "util/ToolResolver.h"

#include <functional>
#include <string>

// The 7z and unrar list commands of an open archive, and the choice between them.
namespace listing {

// What the list commands read of the window: the open archive, the password window and the
// browser's filters; and the window parts they call.
struct ListCommandInput {
    std::string archive;       // EditOpenIn
    std::string password;      // EditPWpass
    std::string keyfile;       // EditPWkeyfile
    std::string includeFilter; // EditUn7zaFilter
    std::string excludeFilter; // EditUn7zaFilterExclude
    AdvancedFilters advanced;
    bool prescanRunning = false;
    // The archive is a compressed TAR shown on the entries of its TAR, read from the stream this
    // command writes (no copy of the TAR has room); empty: the archive itself is listed.
    std::string tarStreamCommand;
};

struct ListCommandHooks {
    std::function<void(const std::string&)> showError;
    std::function<void(const std::string&)> showInfo;
    // The warning about a double quote in a password (its text names the password).
    std::function<void(const std::string& password)> warnQuoteInPassword;
    // The compliance refusal with the restart of the program.
    std::function<void(const std::string& message)> refuseAndRestart;
    std::function<void()> updateAddressBar;
};

struct ListCommandTexts {
    std::string keyfileUnreadable =
        "Keyfile cannot be found or read. Please chose a different Keyfile.";   // 1027
    std::string invalidName = "Operation stopped, invalid file name detected:"; // 683
    std::string streamSearch =
        "Not searched: the TAR of this archive is read as a stream, without the program's copy "
        "of it, and only its folders can be shown:";
    BackendChoiceTexts backendTexts;
};

// Everything a list command needs besides the runner.
struct ArchiveLister {
    ArchiveLister(ListingRunner& run, const Settings& settings, BackendChoiceState& backendState)
        : run(run), settings(settings), backendState(backendState) {}

    ListingRunner& run;
    const Settings& settings;
    ToolLocations tools;
    BackendChoiceState& backendState;
    ListCommandInput input;
    ListCommandHooks hooks;
    ListCommandTexts texts;
    bool wholeArchive = false; // the include filter was "*" when the command was built
    // The archive's name holds a wildcard: 7z listed every entry under "-spd" and the view's
    // level is kept by the program (ViewFilters::listedWhole).
    bool listedLiterally = false;
};

// Builds the 7z list command (and sets the listing style and the pending password input).
// 0 built; -1 when the keyfile cannot be read or the password holds a double quote (reported),
// or when the archive's name holds "*" or "?" and the view needs patterns that "-spd" would take
// literally (a search, the advanced filters).
int BuildSevenZipListCommand(ArchiveLister& lister, std::string& commandLine);
// The unrar list command, its password as "-p" with the password in one quoted word, or "-p-".
int BuildRarListCommand(ArchiveLister& lister, std::string& commandLine);

// Build and run; the runner's exit code, or -1 when nothing was run.
int ListWithSevenZip(ArchiveLister& lister, const std::string& mode);
int ListWithRar(ArchiveLister& lister, const std::string& mode);
// 7z, or the unrar plug-in for a RAR5 archive when the settings ask for it; RAR refused under
// compliance setting 2.
int ListWithSevenZipOrRar(ArchiveLister& lister, const std::string& mode);

// The password as the tools get it: the keyfile's digest in front of the typed password. 0, or
// -1 when the keyfile cannot be read (reported).
int ComposeListPassword(ArchiveLister& lister, std::string& password);

} // namespace listing

namespace listing {

// The window's parts of the first view of a 7z or unrar archive: the views themselves, the tree,
// the encryption check and the comment are built elsewhere and reached through these.
struct OpeningHooks {
    std::function<void(int percent)> showProgress; // the progress panel (green) at percent
    std::function<void()> hideProgress;
    std::function<void(const std::string&)> setCaption;
    std::function<void()> hideAdvancedFilterEdit;
    std::function<void()> switchToBrowseView;
    std::function<void()> showFlatListing;
    std::function<void()> rebuildNavTree;
    std::function<void()> checkEncryptionOnOpen;
    std::function<void()> loadArchiveComment;
};

// What the first view reads and keeps: the flat flag survives from one archive to the next.
struct OpeningState {
    int32_t flatFlag = 0;
    std::string statusInformationText;
};

// The quiet complete plain listing that builds the folder index before the first view.
void PrescanArchive(ArchiveLister& lister, const OpeningHooks& hooks, OpeningState& opening);
// Mode label and flat flag from "[archive browser style]": 0 browse, 1 flat, else the last view.
void ApplyArchiveBrowserStyle(ArchiveLister& lister, const OpeningHooks& hooks,
                              OpeningState& opening);
// The first view of an archive: a pre-scan (speed settings 0 to 3, or at 4 when the first
// browse listing finds nothing), then the browse or the flat view.
void OpenSevenZipArchive(ArchiveLister& lister, const OpeningHooks& hooks, OpeningState& opening);

} // namespace listing
