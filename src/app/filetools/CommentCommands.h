#pragma once

#include <string>

class TFormKivch;

// Writes a RAR comment with the RAR tool: the text goes through a private comment file that is
// removed after the run. -1 when no command could be built (no RAR tool here), else the tool's
// exit code.
int WriteRarComment(TFormKivch& form, const std::string& archive, const std::string& text);

// The one-shot switches "-setcomment TEXT", "-setcommentf FILE" and "-removecomment", followed by
// the archives. False when the command line is no such start; otherwise the comments are written,
// the main window stays hidden and the program ends with the run's exit code.
bool SetCommentFromCommandLine(TFormKivch& form);
