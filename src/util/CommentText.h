#pragma once

#include <cstddef>
#include <string>

// Archive comments as text files: the comment editor loads one from a file and saves one to a
// file. Lines in the text are separated by "\n"; files are read with CR, LF or CR LF line ends
// and written with LF.

// The longest comment, in bytes; a cut never splits a UTF-8 character.
inline constexpr size_t kCommentLimit = 65520;

enum class CommentLoad {
    Loaded,   // text holds the comment (empty for an empty file)
    Unusable, // no plain readable file: the editor keeps its text
};

// Reads a comment file. Only plain files are opened (a folder, pipe or device is Unusable and
// never blocks), and no more is read than the limit needs. Every line gets one "\n", the last one
// is dropped unless it is the whole text, and the text is cut to the limit.
CommentLoad LoadCommentText(const std::string& path, std::string& text);

// Writes text (cut to the limit) and one line break to path through a temporary file that is
// renamed over it, so a failure leaves the old file whole and no partial file. False on failure.
bool SaveCommentText(const std::string& path, const std::string& text);
