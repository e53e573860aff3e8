// Password list speed: saves and loads lists of growing size (the key derivation runs once per
// load and once per save) and makes suggested passwords. Prints one line per size and a last line
// "passwords entries=... save_ms=... load_ms=... suggest_us=...".

#include "options/PasswordList.h"
#include "options/PasswordTools.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Each entry gets its own number in both password and note, so no two entries are equal. A count
// of 0 gives an empty list.
std::vector<TPasswordEntry> MakeEntries(size_t count) {
    std::vector<TPasswordEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back({"password-" + std::to_string(i) + "-0123456789abcdef",
                           "note of entry " + std::to_string(i)});
    return entries;
}

} // namespace

int main() {
    char pattern[] = "/tmp/tessaro-bench-pm-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string path = folder + "/pm";
    double saveMs = 0, loadMs = 0;
    size_t last = 0;
    // The empty list shows the fixed cost, mainly the key derivation; what the larger sizes add to
    // it is the cost of the entries. Each size saves over the same path.
    for (size_t count : {0u, 100u, 10000u, 100000u}) {
        const std::vector<TPasswordEntry> entries = MakeEntries(count);
        // The entries are built before the clock starts, so only the save is measured.
        auto start = Clock::now();
        if (SavePasswordListFile(path, entries, "bench master key") !=
            TPasswordListStatus::Loaded) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        saveMs = Milliseconds(start);
        std::vector<TPasswordEntry> loaded;
        start = Clock::now();
        // The key comes through a callback, which has to supply the one used for saving. The check
        // afterwards compares the status and the number of entries, not their contents.
        const TPasswordListStatus status = LoadPasswordListFile(
            path,
            [](std::string& key) {
                key = "bench master key";
                return int32_t{0};
            },
            loaded);
        loadMs = Milliseconds(start);
        if (status != TPasswordListStatus::Loaded || loaded.size() != count) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        std::printf("entries=%zu file_bytes=%ju save_ms=%.1f load_ms=%.1f\n", count,
                    static_cast<uintmax_t>(std::filesystem::file_size(path)), saveMs, loadMs);
        // last, saveMs and loadMs keep the values of the final pass, so the closing line reports
        // the 100,000 entries.
        last = count;
    }
    constexpr int kSuggestions = 1000;
    auto start = Clock::now();
    for (int i = 0; i < kSuggestions; ++i) {
        TKeyfileBuffer random{};
        SuggestPassword(random, 64, false);
    }
    // Total milliseconds become microseconds per password: 5 ms for 1,000 passwords gives 5 * 1000
    // / 1000 = 5 us.
    const double suggestUs = Milliseconds(start) * 1000.0 / kSuggestions;
    std::printf("passwords entries=%zu save_ms=%.1f load_ms=%.1f suggest_us=%.1f\n", last, saveMs,
                loadMs, suggestUs);
    std::filesystem::remove_all(folder);
    return 0;
}
