#pragma once

#include "extract/ExtractRequest.h"

#include <string>

// The maintenance commands of RAR and ARC archives: repair ("r"), recovery record ("rr"), the
// comment ("c") and, for RAR, the deletion of the marked items ("d"). The archive is
// in.openArchive.
namespace extract {

// What a rar action reads besides the extraction inputs.
struct RarActionOptions {
    std::string program;       // the rar found (EditNameCustom)
    bool rarOption = true;     // cbRAR
    int lastModifiedTime = 0;  // cbRARlastmodtime: 1 " -tk", 2 " -tl"
    std::string commentFile;   // "c": the private file holding the comment
    std::string workSwitch;    // the work-folder switch text, "" none
    bool forcedTyping = false; // the password is typed in rar's own console
    bool encryptNames = false;
};

// rar's command. -1 without a message when no rar was found or the RAR option is off; -1 after
// the message for a bad marked name or an unreadable keyfile. The password never goes on the
// line: the bare "-p" (or "-hp") is written and the password is the standard-input text.
int BuildRarActionCommand(const ExtractInputs& in, bool rarAvailable, const RarActionOptions& rar,
                          const std::string& action, ExtractResult& out);

// arc's command: the program (always the bundled one), the action word, " -y" for "r", the
// password switch, "--" and the archive. -1 for an action arc has not, or when the password
// cannot be used on the line.
int BuildArcRepairCommand(const ExtractInputs& in, const std::string& action, ExtractResult& out);

// The quiet 7z listing that reads an archive's comment: "l", the verbosity switches and the
// archive. The password (after the keyfile's digest) is the standard-input text, else the
// placeholder that makes an encrypted archive fail instead of waiting. -1 after the message for
// an unreadable keyfile, and silently for a password holding a double quote.
int BuildCommentListingCommand(const ExtractInputs& in, const std::string& archive,
                               ExtractResult& out);

} // namespace extract
