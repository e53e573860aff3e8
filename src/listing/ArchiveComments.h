#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ZIP comments, read and written by the program itself in the end record of the archive, and the
// comment switches of the command line. The comment is kept as bytes, without conversion.
namespace listing {

// The longest comment a ZIP end record holds.
inline constexpr size_t kMaxZipCommentBytes = 65535;
// The longest comment taken from a text file.
inline constexpr size_t kMaxCommentFileText = 65520;

// Reads the comment of a ".zip"/".zipx" file. offset becomes the file offset of the 2-byte length
// field and length the comment length; both are handed back to WriteZipComment.
// 0 read; -1 not ".zip"/".zipx" or no such file; -2 read error; -3 no end record in the last
// 65,558 bytes; -4 end record cut short; -5 no end record ends at the end of the file.
int ReadZipComment(const std::string& path, int64_t& offset, int64_t& length, std::string& comment);

// Replaces the comment read by ReadZipComment. 0 written; 2 the text is unchanged, the file is not
// opened; -1 not ".zip"/".zipx" or no such file; -2 read error; -3 the stored length differs from
// length; -4 the stored comment (or what follows it) differs from oldComment; -5 write error.
// The new text is cut to 65,535 bytes and the file ends right after it. A failed write leaves the
// file byte for byte as it was; after -2 and -5 errno holds the system's reason.
int WriteZipComment(const std::string& path, int64_t& offset, int64_t& length,
                    const std::string& oldComment, const std::string& newComment);

// Why WriteZipComment failed, for a message: its result and the errno it left.
std::string ZipCommentFailureText(int code, int systemError);

// ".ZIP", ".ZIPX", ".RAR" or empty: the comment kind of a path by its extension.
std::string CommentArchiveExtension(const std::string& path);

// The comment text of a text file for "-setcommentf": its lines joined with CR LF, without the
// last line end, cut to 65,520 bytes (never inside a UTF-8 character). False when the name is
// empty, or the file is missing, empty or not a regular file.
bool ReadCommentFile(const std::string& path, std::string& text);

// The comment an archive holds, with what a later write needs: ZIP and ZIPX read here, RAR
// through the reader the caller gives (a listing run).
struct StoredComment {
    std::string kind;    // ".ZIP", ".ZIPX", ".RAR", or empty for any other archive
    int readResult = -1; // ReadZipComment's result; 0 after a RAR read
    int64_t offset = 0;
    int64_t length = 0;
    std::string text;
};
StoredComment ReadStoredComment(const std::string& path,
                                const std::function<std::string(const std::string&)>& readRar);
// Gives path the text in place of a comment read by ReadStoredComment: a ZIP only after a
// successful read (never a guess at the end record), a RAR through writeRar (its exit code).
// 0 written, or the text was already there; else the failure (a ZIP failure is negative).
int WriteStoredComment(const std::string& path, StoredComment& stored, const std::string& text,
                       const std::function<int(const std::string&)>& writeRar);
// Why a ZIP or ZIPX comment was not written: the result of WriteStoredComment and the errno it
// left.
std::string StoredCommentFailureText(const StoredComment& stored, int code, int systemError);

// One comment run of the command line: "-setcomment TEXT ARCHIVES...", "-setcommentf FILE
// ARCHIVES..." or "-removecomment ARCHIVES...". arguments[0] is the program.
struct CommentSwitchRun {
    bool isCommentSwitch = false; // the first argument is one of the three switches
    bool usable = false;          // a text was found (for "-setcommentf": a non-empty file)
    std::string text;
    std::vector<std::string> archives; // full paths of the ZIP, ZIPX and RAR arguments
};
CommentSwitchRun ParseCommentSwitches(const std::vector<std::string>& arguments);

// Gives text to every archive of the run: ZIP and ZIPX here (after a successful read), RAR
// through writeRar (its exit code). The result: 0 when every archive got the text or already had
// it, else the last failure (a ZIP failure gives 2). failure, when given, receives the last ZIP
// that was not written and why.
struct CommentWriteFailure {
    std::string archive;
    std::string reason;
};
int ApplyCommentToArchives(const CommentSwitchRun& run,
                           const std::function<int(const std::string&)>& writeRar,
                           CommentWriteFailure* failure = nullptr);

} // namespace listing
