#pragma once

#include <optional>
#include <string>

// A name on Linux is bytes; what a window shows of it is text. These keep the two together: a
// name that is not UTF-8 shows each byte it cannot decode as U+FFFD, and that character alone
// never says which byte it was.

// The length of the valid UTF-8 sequence starting at at (no overlong forms, no surrogates,
// nothing past U+10FFFF); 0 when none starts there.
size_t Utf8SequenceLength(const std::string& bytes, size_t at);

// The text shown for bytes: valid UTF-8 as it is, each byte of an invalid sequence as U+FFFD.
std::string TextOfBytes(const std::string& bytes);
// True when the bytes are UTF-8 (the shown text is then the bytes themselves).
bool IsUtf8Text(const std::string& bytes);

// The bytes of a text after an edit of the text shown for bytes: what the edit left untouched
// keeps the bytes it showed, what was typed is its UTF-8. unsure (when given) tells whether the
// typed part holds U+FFFD: that character is what a name that is not UTF-8 shows, so it may stand
// for a byte of a name on disk rather than for itself.
std::string EditedBytes(const std::string& bytes, const std::string& edited,
                        bool* unsure = nullptr);
// The same for a path: an unsure edit is taken back to the items on disk it shows (PathShownAs);
// nothing when the disk cannot tell which path is meant (no item shown that way, or several).
std::optional<std::string> EditedPath(const std::string& bytes, const std::string& edited);

// A path as a window shows it (U+FFFD for the bytes of names that are not UTF-8), taken back to
// the bytes of the items it names: each component holding U+FFFD is the one entry of its folder
// shown that way. Nothing when a component holding U+FFFD matches no entry, or more than one.
std::optional<std::string> PathShownAs(const std::string& shown);

// The message of a path that cannot be used: the text shown, and why.
std::string UnusablePathMessage(const std::string& shown);
