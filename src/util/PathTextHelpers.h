#pragma once

#include "platform/PathParts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Small helpers on paths and texts used across the program.

// True when path is a folder (links followed), also when given with a trailing separator.
bool DirExistsLoose(const std::string& path);
bool PathExists(const std::string& path);
// The path splitters live in the platform layer, which its own code can reach too.
using platform::NameAfterDelimiter;
using platform::PathBeforeDelimiter;
bool IsWebAddress(const std::string& text);
bool IsDevicePath(const std::string& path);
bool IsUncPath(const std::string& path);
// A key whose plain text order puts the first number inside a name in numeric order.
std::string MakeNaturalSortKey(const std::string& text);
// The network source of a mount point (a network share such as "//server/share"); empty for a
// local file system, for "/" and on any failure.
std::string GetUncPath(const std::string& path);
bool IsPlainAscii(const std::string& text);
// A whole text as an optionally signed decimal whole number ("-12", "+7"), as the positional
// files store numbers; anything else (blanks, "+-5", the empty text, overflow) is no number.
bool ParseDecimalInt(const std::string& text, int32_t& value);
// "Ab" <-> "65_98_": a text handed to another instance on its command line.
std::string EncodeCharCodes(const std::string& text);
// Empty result and ok false when a piece is not a decimal number.
std::string DecodeCharCodes(const std::string& text, bool* ok = nullptr);
void TrimNameTail(std::string& name);
void StripTrailingQuote(std::string& name);

// The UTF-8 byte-order mark the program's text files begin with.
inline constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
// content with the mark in front.
std::string WithUtf8Bom(const std::string& content);
// content without a leading mark.
std::string SkipUtf8Bom(const std::string& content);
// A text file read whole (plain files only), without its mark; nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);
// The lines of a text; LF and CR LF both end a line, a last line without an end counts.
std::vector<std::string> SplitTextLines(const std::string& text);

// Gives the user write permission on the item; failures are ignored.
void ClearFileAttributes(const std::string& path);
bool ForceDeleteFile(const std::string& path);
// A blank-separated extension list: each non-empty word with a leading "." (added when missing),
// case kept, duplicates kept, at most limit entries.
std::vector<std::string> ParseExtensionList(const std::string& text, size_t limit = 256);
// The first `shown` names joined with ", ", then " and N more" for the rest, so a long list
// stays readable in one message and still tells how much it leaves out.
std::string FirstNamesThenCount(const std::vector<std::string>& names, size_t shown);
