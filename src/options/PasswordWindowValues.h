#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>

// Texts and paths the password windows use on their own, handed over from the language texts
// and the settings at start and when the settings pages are left.

// What was typed into the password window, or what it holds for the builders.
struct PasswordEntries {
    std::string password;
    std::string confirmation;
    std::string keyfile; // the path's bytes

    // Every text overwritten, then emptied.
    void Wipe() {
        for (std::string* text : {&password, &confirmation, &keyfile}) {
            text->assign(text->size(), '\0');
            text->clear();
        }
    }
};

// The four words of the password strength meter, weakest first.
using StrengthWords = std::array<std::string, 4>;

struct PasswordWindowValues {
    std::string RefusedCommandText; // a command line the safety check refused
    std::string PasswordWord = "Password";
    StrengthWords Strength = {"Very weak", "Weak", "Good", "Strong"};
    std::string CannotOpenText = "Unable to open the specified file";
    // The prompt for an existing archive: the confirmation is hidden while it lasts.
    bool OpenMode = false;
    // The keyfile cover was forced visible for a self-extracting format, and what it was before.
    bool KeyfileOverride = false;
    bool KeyfilePanelWasVisible = false;
    // What was typed before a check of the prompt sent the window back: shown in it again.
    std::optional<PasswordEntries> retryEntries;
};

struct PasswordManagerValues {
    std::string RefusedCommandText;
    StrengthWords Strength = {"Very weak", "Weak", "Good", "Strong"};
    std::string ExportFolder; // the desktop path setting
    std::string ConfFolder;   // where the password list lives
    std::string ResetQuestion;
    std::string PasswordWord = "Password";
    std::string NoteWord = "Notes";
    std::string MismatchText =
        "\"Password\" and \"Confirm\" fields doesn't match, please correct them";
    std::string KeyfileUnreadableText =
        "Keyfile cannot be found or read. Please chose a different Keyfile.";
    std::string InfoHint;
    std::string CannotOpenText = "Unable to open the specified file";
    // Messages of the mended list handling. The language table has a fixed count of texts, so
    // these stay English until it gains room for new ones.
    std::string TamperedText =
        "Password Manager seems tampered or corrupted. Nothing was loaded: the list stays locked "
        "and the file is kept as it is. Restore a backup or reset the Password Manager to start "
        "over.";
    std::string EmptyPasswordText = "An empty password cannot be added to the list.";
    std::string SaveFailedText =
        "The password list could not be saved; the previous list file is kept unchanged.";
    std::string PlainExportQuestion =
        "The exported text file holds every password in clear. Export anyway?";
    std::string ExportExistsText = "The file already exists and was not replaced:";
    std::string ExportFailedText = "The password list could not be exported:";
    std::string NoListText = "There is no saved password list to export yet.";
};

struct KeyfileWindowValues {
    std::string SeedFilePath; // the random seed file the keyfile bytes read and rewrite
    std::string NotCreatedText = "KeyFile not created";
    std::string CannotOpenText = "Unable to open the specified file";
    std::string InfoHint =
        "Move the mouse, enter keys in the edit field, load files to collect entropy from the "
        "system...";
};
