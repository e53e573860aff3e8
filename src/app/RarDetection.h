#pragma once

#include <string>

class TFormKivch;
struct Settings;

// Finding a rar program: the one the user named (the most recent custom executable with the
// manual setting), else "rar" on the PATH or in the program's own folders. Empty: none.
std::string FindRarProgram(const Settings& settings, const std::string& programFolder,
                           const std::string& binFolder);

// Looks again (the user may have installed rar meanwhile): sets RarAvailable and returns the
// program, empty when none.
std::string DetectRar(TFormKivch& form);
