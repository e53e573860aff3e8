#pragma once

#include <array>
#include <string>

// Texts and paths the password windows use on their own, handed over from the language texts
// and the settings at start and when the settings pages are left.

// The four words of the password strength meter, weakest first.
using StrengthWords = std::array<std::string, 4>;

struct PasswordWindowValues {
    std::string RefusedCommandText; // a command line the safety check refused
    std::string PasswordWord;
    StrengthWords Strength = {"Very weak", "Weak", "Good", "Strong"};
};

struct PasswordManagerValues {
    std::string RefusedCommandText;
    StrengthWords Strength = {"Very weak", "Weak", "Good", "Strong"};
    std::string ExportFolder; // the desktop path setting
    std::string ConfFolder;   // where the password list lives
    std::string ResetQuestion;
};

struct KeyfileWindowValues {
    std::string SeedFilePath; // the random seed file the keyfile bytes read and rewrite
    std::string NotCreatedText;
    std::string CannotOpenText;
};
