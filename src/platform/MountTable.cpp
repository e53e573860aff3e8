/*
 * Reads the kernel's list of mounts into entries and answers which mount a path lies on and
 * whether it reaches another machine. Each line is split at blanks first and unescaped afterwards,
 * so a blank inside a name cannot shift the fields. Both lookups rely on mount points ending in a
 * separator and on the table keeping the kernel's order, as a later entry wins over an earlier one
 * for the same point.
 */
#include "platform/MountTable.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <sstream>

namespace platform {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as octal "\040" and so on.
std::string UnescapeOctal(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash without three octal digits after it is copied as it stands. For "\040" the
        // value is (0 * 8 + 4) * 8 + 0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size()) {
            int value = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                char c = text[i + k];
                if (c < '0' || c > '7')
                    octal = false;
                else
                    value = value * 8 + (c - '0');
            }
            if (octal) {
                result += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

} // namespace

// The type must match a name in full; one that is not listed counts as local.
bool IsNetworkFileSystem(const std::string& type) {
    for (const char* network :
         {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs", "9p", "afs", "ceph",
          "fuse.rclone", "davfs", "davfs2", "fuse.davfs", "ncpfs"})
        if (type == network) return true;
    return false;
}

std::optional<MountEntry> ParseMountInfoLine(const std::string& line) {
    // id parent major:minor root mountpoint options [optional...] - type source superoptions
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, options, field;
    if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) return std::nullopt;
    bool separator = false;
    // The number of optional fields varies, so they are skipped up to the lone "-". "25 1 8:1 /
    // /home rw shared:3 - ext4 /dev/sda1 rw" thus gives type ext4 and source /dev/sda1.
    while (fields >> field)
        if (field == "-") {
            separator = true;
            break;
        }
    MountEntry entry;
    if (!separator || !(fields >> entry.fileSystemType)) return std::nullopt;
    fields >> entry.source;
    entry.mountPoint = WithTrailingSeparator(UnescapeOctal(mountPoint));
    entry.source = UnescapeOctal(entry.source);
    entry.root = UnescapeOctal(root);
    return entry;
}

std::vector<MountEntry> ReadMountTable() {
    std::vector<MountEntry> entries;
    // /proc files report a size of 0: read them as a stream without the plain-file size check.
    auto content = ReadRegularFile("/proc/self/mountinfo", 16 * 1024 * 1024);
    if (!content) return entries;
    std::istringstream lines(*content);
    std::string line;
    while (std::getline(lines, line))
        if (auto entry = ParseMountInfoLine(line)) entries.push_back(std::move(*entry));
    return entries;
}

std::string NetworkSourceOfMountPoint(const std::string& path) {
    std::string wanted = WithTrailingSeparator(path);
    std::string found;
    // The loop runs on after a match: a local file system mounted over a network one resets the
    // answer to empty.
    for (const MountEntry& entry : ReadMountTable())
        if (entry.mountPoint == wanted)
            found = IsNetworkFileSystem(entry.fileSystemType) ? entry.source : "";
    return found;
}

// The result points into table and is valid only while that vector lives unchanged.
const MountEntry* MountHolding(const std::string& path, const std::vector<MountEntry>& table) {
    // The closing slash keeps "/home2" from matching the mount point "/home/", and lets "/home"
    // itself match it.
    const std::string folder = path.empty() || path.back() == '/' ? path : path + "/";
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : table)
        if (folder.compare(0, entry.mountPoint.size(), entry.mountPoint) == 0 &&
            (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size()))
            best = &entry;
    return best;
}

} // namespace platform
