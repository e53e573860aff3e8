#pragma once

#include "extract/ExtractRequest.h"

#include <string>

// Steps shared by the extraction builders.
namespace extract {

inline constexpr int kTextExtracting = 673;
inline constexpr int kTextInvalidName = 683;
inline constexpr int kTextQuoteInPassword = 748;
inline constexpr int kTextExistsOverwrite = 932;
inline constexpr int kTextKeyfileUnreadable = 1027;
inline constexpr int kTextNoCustomExecutable = 1131;

// The job identifier: local date and time as "yyyymmdd_hh.nn.ss.ms_" followed by the key.
std::string MakeJobId(const std::string& backendKey);
// The same without the "_" before the key (the Kiv engine's jobs).
std::string MakeJobIdJoined(const std::string& backendKey);

std::string Text(const ExtractInputs& in, int number);
void Warn(const ExtractInputs& in, const std::string& message);
void ShowError(const ExtractInputs& in, const std::string& message);
bool AskYes(const ExtractInputs& in, const std::string& question);

// The guarded path in double quotes.
std::string QuotedPath(const std::string& path);
// A switch glued to a guarded path, the whole in double quotes ("-oPATH").
std::string QuotedSwitchPath(const std::string& switchText, const std::string& path);
// 7z's "-o" switch for an extraction into folder. 7z replaces "*" in that switch with the
// archive's name, so a folder holding "*" is made the child's working folder (workingFolder) and
// reached as ".". A folder below one the run holds (platform/HeldFolder.h) is reached from there
// as "./rest": 7z takes the handle's path for no folder when it makes its output folder.
std::string SevenZipOutputSwitch(const std::string& folder, std::string& workingFolder);
std::string WithoutTrailingSeparator(const std::string& folder);
std::string WithTrailingSeparator(const std::string& folder);
// The lower-cased extension with its dot, "" when the name has none.
std::string LowerExtension(const std::string& path);

// The output path handed back with a build: guarded when the command line is passed whole.
std::string GuardedOut(const ExtractInputs& in, const std::string& path);
// The writability check of the output folder (the caller's hook); false when refused.
bool EnsureWritable(const ExtractInputs& in, std::string& folder);
// The per-archive folder: folder + the archive's name without its short extension, when the
// caller allows a new folder and the extract page asks for one.
void MakeExtractionTarget(const ExtractInputs& in, std::string& folder, bool createOut);

// The password of the password window with the keyfile's digest in front. False (after the
// error box) when the keyfile cannot be read.
bool ReadPassword(const ExtractInputs& in, std::string& password);
// The password for a tool that takes it on its command line: false after a message when the
// keyfile cannot be read or the password holds a double quote, which cannot be quoted there.
bool ReadLinePassword(const ExtractInputs& in, std::string& password);

// The focused listing row, or nullptr.
const ListingEntry* FocusedEntry(const ExtractInputs& in);
// The paths a "selected" scope names: the marked rows of the listing on the browser page, the
// extraction list's rows elsewhere.
std::vector<std::string> SelectedNames(const ExtractInputs& in);
// -1 after the invalid-name warning when name is not acceptable.
int CheckItemName(const ExtractInputs& in, const std::string& name);
// The scope's items for tools that take names after " --": the advanced filters (7z form with
// includeSwitch, else RAR form), the browser filter, or the selected or focused names, each a
// quoted argument of its own. -1 when a name is refused or nothing is selected.
int AppendPlainItems(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                     std::string& cmd, bool includeSwitch);

// Ignoring archived paths: "x" becomes "e" when the scope's items hold no folder.
std::string ApplyIgnorePaths(const ExtractInputs& in, const std::string& word,
                             const std::string& mode, const std::string& scope);

} // namespace extract

namespace extract {

// The output folder of the single-stream and PAQ-family builders: the preview folder, or the
// output folder once the writability check accepts it, made the per-archive target. False when
// there is nothing to run.
bool PrepareStreamTarget(const ExtractInputs& in, const std::string& mode, bool createOut,
                         ExtractResult& out, std::string& folder);
// The folder of a preview (the open archive's preview folder) or of the whole archive extracted
// for running one item (a new folder), in the work folder. False when previews are turned off.
bool PrepareRunFolder(const ExtractInputs& in, ExtractResult& out, std::string& folder);
// The list of the TAR that stage writes to its standard output (name.tar.zst, name.tar.gz): the
// TAR is staged as a file and listed as any TAR file is, as an extraction of the archive reads
// it, so the entries shown are those the extraction gives (ExtractResult::TarStageCmd). Cmd is
// that list reading the TAR on its standard input, the form a script pipes it in.
void ListStagedInnerTar(const ExtractInputs& in, const std::string& stage, bool details,
                        ExtractResult& out);
// The test of that TAR the same way: the stream is tested and the TAR read whole, as its
// extraction reads it.
void TestStagedInnerTar(const ExtractInputs& in, const std::string& stage, ExtractResult& out);
// A bundled tool's command text: its quoted path, or the bare name when every tool runs from PATH.
std::string ToolCommand(const ExtractInputs& in, const std::string& folder,
                        const std::string& name);
// The raw extension with its dot, "" when none.
std::string RawExtension(const std::string& path);

} // namespace extract
