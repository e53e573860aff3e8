#pragma once

#include <string>

// What the program knows of the system it runs on. On Linux the family is always the modern one,
// and the command interpreter of the scripts the program writes is the POSIX shell.

inline constexpr const char* kModernFamily = "nt6+";
inline constexpr unsigned char kDesktopPlain = 10;
inline constexpr unsigned char kDesktopGnome = 1;
inline constexpr unsigned char kDesktopKde = 2;

struct SystemDescription {
    std::string osKind;             // family word
    std::string osVersion;          // kernel "major.minor"
    std::string commandInterpreter; // file name of the shell that runs scripts
    unsigned char desktopKind = kDesktopPlain;
    std::string osBuildText;        // shown on the About page
    std::string systemQuoteChar = "\"";
};

void GetWindowsFamily(std::string& shell, std::string& family);
void GetWindowsFamilyAndVersion(std::string& shell, std::string& family, std::string& version);
// The desktop kind from the session's variables, the build text and the quote character.
void DescribeSystem(unsigned char& kind, std::string& desc, std::string& quote);

// Home folder, desktop folder and temporary folder, each with a trailing separator.
void GetUserProfileFolder(std::string& path);
void GetDesktopFolder(std::string& path);
void GetTempFolder(std::string& path);
std::string TempFolderPath();
