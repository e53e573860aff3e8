// The address bar's work that grows with a folder or a listing: the one read of a level with
// 100,000 sub-folders behind its drop-down, and the quick filter's match of 1,000,000 names.
// Prints "addressbar subfolders=N read=S match_rows=N match=S kept=N".

#include "browser/AddressBar.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main() {
    constexpr int kFolders = 100000;
    constexpr size_t kNames = 1000000;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaro-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string root = pattern + "/";
    for (int k = 0; k < kFolders; ++k)
        std::filesystem::create_directory(root + "folder" + std::to_string(k));

    std::vector<std::string> names;
    auto start = Clock::now();
    browser::ReadSubfolderNames(root, names);
    const double read = Seconds(start);
    std::filesystem::remove_all(root);

    std::vector<std::string> captions;
    captions.reserve(kNames);
    for (size_t k = 0; k < kNames; ++k)
        captions.push_back("Report-" + std::to_string(k) + (k % 3 ? ".txt" : ".PDF"));
    start = Clock::now();
    size_t kept = 0;
    for (const std::string& caption : captions)
        kept += browser::QuickFilterMatches(caption, "7*.pdf") ? 1 : 0;
    const double match = Seconds(start);

    std::printf("addressbar subfolders=%zu read=%.3f match_rows=%zu match=%.3f kept=%zu\n",
                names.size(), read, captions.size(), match, kept);
    return 0;
}
