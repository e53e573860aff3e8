#pragma once

#include <string>

// Rules for item names and paths that go into command lines, and the quoting pipeline every command
// builder uses: QuoteForCommandLine(CopyCommandText(GuardFileName(path, DesktopKind))).
// The Windows naming rules are kept as pure string rules: they keep archives portable.
// Tests return -1 for rejected (true) and 0 for accepted (false).

// Put in place of an argument that is unsafe; a command line holding it is refused.
inline constexpr const char* kRejectedString = "*rejected_string*";

bool HasBadComponentEnding(const std::string& name);
bool IsReservedDeviceName(const std::string& name);

int IsInvalidFileName(const std::string& path);
int IsBadOrWildcardName(const std::string& path);
int IsBadNameWhenGiven(const std::string& path);
int IsInvalidItemName(const std::string& name);
int IsInvalidItemNameWhenGiven(const std::string& name);

// path itself when it is a valid path, else the sentinel. desktopKind does not change the result.
std::string GuardFileName(const std::string& path, unsigned char desktopKind);
// The escaping step of the pipeline: no character needs escaping once guarded and quoted.
std::string CopyCommandText(const std::string& text);
std::string GetQuoteChar(const std::string& text = {});
// text in double quotes, or the bare sentinel when text holds a double quote.
std::string QuoteForCommandLine(const std::string& text);
std::string UnquoteText(const std::string& text);

// Makes an archive entry path usable as a path on disk (colons, names ending in a dot or a blank).
void ReplaceColons(std::string& path);
// Removes every "../" and "..\" until none is left. Always 0.
int StripParentRefs(std::string& path);
// -1 when base + relative, expanded and with its links resolved, lies outside base.
int IsOutsideBaseFolder(const std::string& base, const std::string& relative);

// Drops an extension of at most 6 characters (dot included) without blanks.
void StripShortExtension(std::string& path);
std::string WithoutShortExtension(const std::string& path);
// Appends the folder separator ("/" on this system) unless the text is empty or ends with it.
void AddTrailingBackslash(std::string& path);
