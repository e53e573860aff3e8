#pragma once

class TFormKivch;

// The starts that open a folder or an archive in the browser: "-ext2open PATH" and
// "-ext2openasarchive PATH". False when the command line is no such start.
bool OpenFromCommandLine(TFormKivch& form);
