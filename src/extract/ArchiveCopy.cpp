#include "extract/ArchiveCopy.h"

#include "platform/FileTransfer.h"
#include "platform/MachineReadings.h"
#include "platform/PrivateTempFolder.h"
#include "util/PathTextHelpers.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace extract {

namespace {

// What a copy takes beyond its bytes: the blocks its file system keeps for it.
uint64_t RoomForCopy(uint64_t size) {
    return size + size / 256 + (uint64_t(1) << 20);
}

bool Fits(int64_t freeBytes, uint64_t bytes) {
    return freeBytes >= 0 && uint64_t(freeBytes) >= bytes;
}

// The copy's name: the archive's own, unless zpaq would read it as a multi-part name.
std::string CopyName(const std::string& archive) {
    std::string name = NameAfterDelimiter(archive);
    if (name.find_first_of("*?") != std::string::npos) name = "archive.zpaq";
    return name;
}

std::string SystemReason(int code) {
    return code == 0 ? std::string() : std::generic_category().message(code);
}

std::string NoRoomReason(uint64_t size, int64_t besideOutput, int64_t inWorkFolder) {
    std::string reason = "no room for a copy of its " + std::to_string(size) +
                         " bytes: " + std::to_string(besideOutput < 0 ? 0 : besideOutput) +
                         " bytes free beside the output folder";
    if (inWorkFolder >= 0) reason += ", " + std::to_string(inWorkFolder) + " in the work folder";
    return reason;
}

} // namespace

CopyPlace ChooseCopyPlace(uint64_t size, int64_t freeBesideOutput, int64_t freeWorkFolder) {
    // Unknown room beside the output: the copy itself will tell.
    if (freeBesideOutput < 0) return CopyPlace::BesideOutput;
    const uint64_t copy = RoomForCopy(size);
    if (Fits(freeBesideOutput, copy + size)) return CopyPlace::BesideOutput;
    if (Fits(freeWorkFolder, copy)) return CopyPlace::WorkFolder;
    if (Fits(freeBesideOutput, copy)) return CopyPlace::BesideOutput;
    return CopyPlace::Nowhere;
}

void MakeArchiveCopy(const std::string& archive, const std::string& output,
                     const std::string& workFolder, const std::atomic<bool>& stop,
                     ArchiveCopy& copy) {
    copy.path.clear();
    copy.reason.clear();
    copy.cloned = false;
    std::error_code error;
    // A link to an archive is copied as the archive it leads to.
    const std::string source = std::filesystem::canonical(archive, error).string();
    struct stat info {};
    if (error || ::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        copy.reason = error ? error.message() : SystemReason(EINVAL);
        return;
    }
    const std::string& work = workFolder;
    const bool wildOutput = output.find_first_of("*?") != std::string::npos;
    copy.folder.emplace(wildOutput ? work : output);
    if (!copy.folder->valid()) {
        copy.reason = "no private folder for its copy";
        return;
    }
    const std::string name = CopyName(archive);
    int code = 0;
    // A clone shares the archive's blocks: nothing is read, no room is taken.
    if (platform::CloneFile(source, copy.folder->path() + name, code) ==
        platform::TransferResult::Done) {
        copy.path = copy.folder->path() + name;
        copy.cloned = true;
        return;
    }
    if (!wildOutput) {
        const int64_t beside = platform::ReadFileSystemSpace(copy.folder->path()).freeBytes;
        // The work folder helps only on a file system of its own.
        const int64_t inWork = !work.empty() && !platform::SameFileSystem(work, output)
                                   ? platform::ReadFileSystemSpace(work).freeBytes
                                   : -1;
        const uint64_t size = uint64_t(info.st_size);
        switch (ChooseCopyPlace(size, beside, inWork)) {
        case CopyPlace::BesideOutput:
            break;
        case CopyPlace::WorkFolder:
            copy.folder.emplace(work);
            break;
        case CopyPlace::Nowhere:
            copy.folder.reset();
            copy.reason = NoRoomReason(size, beside, inWork);
            return;
        }
        if (!copy.folder->valid()) {
            copy.reason = "no private folder for its copy";
            return;
        }
    }
    if (platform::CopyFileBytes(source, copy.folder->path() + name, stop, code) !=
        platform::TransferResult::Done) {
        copy.reason = SystemReason(code);
        return;
    }
    copy.path = copy.folder->path() + name;
}

} // namespace extract
