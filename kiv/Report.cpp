#include "Report.h"

#include "platform/ChildProcess.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/OpenWithApplication.h"
#include "platform/PrivateTempFolder.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace kiv {

std::string ReportOpener() {
    std::string opener = platform::GetEnvironmentValue("TESSARO_OPENER");
    if (!opener.empty()) return platform::FindExecutable(opener);
    return platform::FindExecutable(platform::kDefaultOpener);
}

namespace {

// The opener reads a report some time after the engine has ended, so reports stay for a day;
// older ones go when the next report is written.
constexpr int64_t kReportLifeSeconds = 24 * 60 * 60;
// How long an opener is watched after its start: one that finds no application ends within
// moments. One still running then has the report (an editor, or xdg-open waiting for the
// application it started), however it ends later.
constexpr int kOpenerStartMs = 500;

void RemoveOldReports(const std::string& folder) {
    auto items = platform::ListFolder(folder);
    if (!items) return;
    const int64_t oldest = static_cast<int64_t>(std::time(nullptr)) - kReportLifeSeconds;
    for (const platform::ItemInfo& item : *items)
        if (item.kind == platform::ItemKind::File && item.modifiedSeconds < oldest)
            ::unlink((folder + item.name).c_str());
}

} // namespace

std::string ReportFolder() {
    std::string temp = platform::PrivateTempFolder();
    if (temp.empty()) return {};
    std::string folder = temp + "kiv-reports/";
    return platform::EnsurePrivateFolder(folder) ? folder : std::string();
}

int ShowReport(const std::string& word, const std::string& text, Streams& streams) {
    streams.out << text;
    streams.out.flush();
    const std::string folder = ReportFolder();
    if (folder.empty()) {
        streams.err << "kiv: no private folder for the report\n";
        return kExitWarning;
    }
    RemoveOldReports(folder);
    std::string path = folder + LowerAscii(word) + "-" + RandomHexName(12) + ".txt";
    platform::ScopedFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid() || !platform::WriteAll(file.get(), text.data(), text.size())) {
        streams.err << "kiv: cannot write the report " << path << "\n";
        ::unlink(path.c_str());
        return kExitWarning;
    }
    file = platform::ScopedFd();
    // An opener that ends at once with a failure found no application for the report.
    const std::string opener = ReportOpener();
    platform::ChildProcess process;
    bool opened = !opener.empty() && platform::StartOpenerProcess(process, path, opener);
    if (opened && process.WaitForEnd(kOpenerStartMs)) opened = process.ExitCode() == 0;
    if (opened) return kExitOk;
    streams.err << "kiv: no application opens the report; it is in " << path << "\n";
    return kExitWarning;
}

bool OpenAddress(const std::string& address, Streams& streams) {
    const std::string opener = ReportOpener();
    if (opener.empty() || !platform::OpenWithApplication(address, opener)) {
        streams.err << "kiv: no program to open " << address << "\n";
        return false;
    }
    return true;
}

} // namespace kiv
