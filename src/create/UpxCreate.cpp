/*
 * Prepares an in-place upx run on one executable and makes the backup copy that may precede it.
 * BuildUpxCommand checks the input list, fills in the command words and queues backup and strip as
 * steps in out.Before, without changing the executable itself. BackupExecutable does the copying:
 * it writes a temporary file beside the backup and renames it into place.
 */
#include "create/UpxCreate.h"

#include "create/CreateCommon.h"
#include "extract/ExtractCommon.h"
#include "platform/TemporaryBeside.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace create {

namespace {

constexpr int kTextSingleExecutable = 809;
constexpr int kTextChooseStripOrUpx = 1128;

// Compares in upper case, folding ASCII letters only, so the locale plays no part: ".so" becomes
// ".SO" and matches. An empty extension matches too, which lets a file without one through.
bool IsExecutableExtension(std::string extension) {
    for (char& ch : extension)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    static const char* kExtensions[] = {"",     ".EXE", ".COM", ".DLL", ".OCX", ".SCR",
                                        ".SFX", ".SYS", ".ELF", ".O",   ".SO",  ".DYLIB"};
    for (const char* known : kExtensions)
        if (extension == known) return true;
    return false;
}

// write may take fewer bytes than asked, so the rest is offered again until none is left. A return
// of 0 counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

int BackupExecutable(const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat info {};
    const mode_t mode = ::fstat(in, &info) == 0 ? (info.st_mode & 0777) : 0600;
    // Copied beside the backup and renamed over it: an earlier backup stays whole on a failure.
    const std::string target = path + ".backup";
    const std::string pattern = platform::TemporaryNameBeside(target);
    const int out =
        ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    char block[65536];
    // The umask can narrow the mode given to open, so the executable's own mode is set with
    // fchmod, which the umask does not touch.
    int result = ::fchmod(out, mode) == 0 ? 0 : -1;
    while (result == 0) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) result = -1;
        if (got <= 0) break;
        if (!WriteAll(out, block, got)) result = -1;
    }
    ::close(in);
    // The data must be on disk before the rename, else a crash could leave the backup's name on an
    // incomplete file. close is checked as well, since some file systems report a write error only
    // there.
    if (result == 0 && ::fsync(out) != 0) result = -1;
    if (::close(out) != 0) result = -1;
    if (result == 0 && ::rename(pattern.c_str(), target.c_str()) != 0) result = -1;
    if (result != 0) {
        // unlink can overwrite errno, which the caller reads for the reason.
        const int reason = errno;
        ::unlink(pattern.c_str());
        errno = reason;
    }
    return result;
}

int BuildUpxCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const OptionControls& c = in.controls;
    out.BackendKey = "UPX";
    out.OperationWord = "archive";
    out.ToolLabel = "upx";
    if (in.addList.Empty()) return -1;
    if (in.addList.DataRowCount() != 1 || in.addList.Row(0).isFolder ||
        !IsExecutableExtension(in.addList.Cell(1, kJobColType))) {
        Warn(in,
             in.formatWord + " " +
                 InputText(in, kTextSingleExecutable, "allows a single executable file as input"));
        return -1;
    }
    const int level = c.Index("ComboBoxUPX");
    const bool strip = c.Checked("CheckBoxUPXStrip");
    if (level == 0 && !strip) {
        Warn(in,
             InputText(in, kTextChooseStripOrUpx, "Please chose Strip and/or UPX on the binary"));
        return -1;
    }
    const std::vector<std::string> items = ItemsOfScope(in, scope);
    if (items.empty()) return -1;
    const std::string& executable = items.front();
    out.OutPath = in.addList.Row(0).path;

    const ResolvedTool upx = BundledTool(in, "upx", "upx");
    BeginCommand(out, upx);
    // Level 10 gives --best and 3 gives -3. Level 0 gives -0, which is never run: its branch below
    // clears the words.
    AddSwitches(out, level == 10 ? "--best" : "-" + std::to_string(level));
    AddPath(out, executable);
    out.JobId = extract::MakeJobId("UPX");
    // Without upx the run reports that it cannot be started, and the file stays untouched.
    if (level != 0 && !ToolExists(upx)) return 0;

    // The backup is queued ahead of strip, so it holds the executable as it was before stripping.
    if (c.Checked("CheckBoxUPXBackup"))
        out.Before.push_back({executable, {}, "backup " + GuardedPath(executable)});
    const ResolvedTool stripTool = ResolveBundledTool(in.tools, "upx", "strip");
    if (strip && ToolExists(stripTool))
        out.Before.push_back(
            {"", {stripTool.path, executable}, stripTool.command + " " + GuardedPath(executable)});
    // Here -1 says only that no main command is left; steps may wait in out.Before, to which the
    // earlier -1 returns add nothing.
    if (level == 0) {
        // Nothing left to run after the strip.
        out.Cmd.clear();
        out.Words.clear();
        out.WordIsPath.clear();
        return -1;
    }
    return 0;
}

} // namespace create
