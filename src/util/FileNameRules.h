#pragma once

#include <string>

// Rules for item names and paths that go into command lines, and the quoting pipeline every command
// builder uses: QuoteForCommandLine(CopyCommandText(GuardFileName(path, DesktopKind))).
// The Windows naming rules are kept as pure string rules for names made inside archives: they
// keep archives portable. A name on disk is never refused for them: every tool gets its exact
// argument, so only what no argument or list line can carry is refused.
// Tests return -1 for rejected (true) and 0 for accepted (false).

// Put in place of an argument that is unsafe; a command line holding it is refused.
inline constexpr const char* kRejectedString = "*rejected_string*";

// -1 when no process argument can carry the path: it is empty or holds a NUL byte.
int IsUncarriableName(const std::string& path);
// -1 when a line of a line-based list cannot carry the name: it is empty, holds a NUL byte, a CR
// or a LF.
int IsUnlistableName(const std::string& name);
// The name as a message shows it: control characters as their pictures (U+2400 on), so a line
// break or a tab in a real name is seen.
std::string VisibleName(const std::string& name);

bool HasBadComponentEnding(const std::string& name);
bool IsReservedDeviceName(const std::string& name);

// The Windows rules for a path (names made inside archives, typed masks).
int IsInvalidFileName(const std::string& path);
// True when the text holds "*" or "?", which a pattern-reading tool takes as wildcards.
bool HoldsWildcard(const std::string& text);
// For a name that reaches a tool only as a pattern (a 7-Zip "-i!" item, a browse filter, a folder
// made inside an archive): -1 when it cannot be carried (IsUncarriableName) or holds a wildcard
// that would match other names. A name on disk given as a plain argument needs only
// IsUncarriableName.
int IsBadOrWildcardName(const std::string& path);
int IsBadNameWhenGiven(const std::string& path);
int IsInvalidItemName(const std::string& name);
int IsInvalidItemNameWhenGiven(const std::string& name);
// The rules of this system for a name the user types for a file or folder on disk: -1 when it
// is empty, "." or "..", or holds a "/" or a NUL byte. A line break is carried: the item is
// named by an exact argument.
int IsInvalidNameOnDisk(const std::string& name);
// A part of such a name (a text a bulk rename adds, searches or puts in place): -1 when it holds
// a "/" or a NUL byte; an empty part is accepted.
int IsInvalidNamePartOnDisk(const std::string& part);
// A name typed for an item: the Windows rules inside an archive (they keep it portable), this
// system's rules on disk.
int IsInvalidTypedName(const std::string& name, bool insideArchive);

// path itself, or the sentinel when no argument can carry it. desktopKind does not change the
// result.
std::string GuardFileName(const std::string& path, unsigned char desktopKind);
// The escaping step of the pipeline: quoting alone keeps every character.
std::string CopyCommandText(const std::string& text);
std::string GetQuoteChar(const std::string& text = {});
// text in double quotes, a double quote inside it doubled; the line splitter reads it back as the
// exact text.
std::string QuoteForCommandLine(const std::string& text);
std::string UnquoteText(const std::string& text);
// A text wholly in one pair of double quotes (none inside) as the one argument it stands for;
// any other text as it is.
std::string UnquotedWholeArgument(const std::string& text);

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
