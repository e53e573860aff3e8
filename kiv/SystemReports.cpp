/*
 * Builds plain-text reports about extended attributes, the environment, listed items and hash and
 * cipher speed. The Run functions gather one string and hand it to ShowReport, whose result
 * becomes the exit code unless a path failed. The reports over paths go on after a failed one and
 * return kExitFatal at the end, so one bad path does not hide the others. The helpers for
 * attributes and secret names work on single items and keep no state between calls.
 */
#include "SystemReports.h"

#include "Digests.h"
#include "ItemInfo.h"
#include "Report.h"
#include "crypto/Aes.h"
#include "crypto/Twofish.h"
#include "platform/Environment.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace kiv {

namespace {

// The value of one extended attribute, not following a link; false when it is not set.
bool ReadAttribute(const std::string& path, const std::string& name, std::string& value) {
    // A call without a buffer returns the size alone, so the string can be sized before the value
    // is read.
    ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<size_t>(size), '\0');
    size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (size < 0) return false;
    // The value may have become shorter between the two calls, so the length of the second read
    // counts. A value that grew makes that read fail, and the function returns false.
    value.resize(static_cast<size_t>(size));
    return true;
}

std::vector<std::string> UserAttributeNames(const std::string& path) {
    std::vector<std::string> names;
    ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    // Zero means no attributes and a negative size a failure; both give an empty list.
    if (size <= 0) return names;
    std::string list(static_cast<size_t>(size), '\0');
    size = ::llistxattr(path.c_str(), list.data(), list.size());
    if (size <= 0) return names;
    list.resize(static_cast<size_t>(size));
    size_t start = 0;
    // The names follow one another, each ended by a zero byte: "user.a\0security.b\0" gives start
    // 0, then 7, and keeps "user.a".
    while (start < list.size()) {
        size_t end = list.find('\0', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        if (name.compare(0, 5, "user.") == 0) names.push_back(name);
        start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsSecretName(const std::string& name) {
    // The word may stand anywhere in the name, so "monkey_dir" counts as secret too, because it
    // holds KEY.
    const std::string upper = UpperAscii(name);
    for (const char* word : {"PASS", "TOKEN", "SECRET", "KEY"})
        if (upper.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

int RunMarkOfTheWeb(const Args& args, Streams& streams, bool full) {
    std::vector<std::string> paths;
    std::string error;
    // A list that expands to no path at all is a usage error too, not an empty report.
    if (!ExpandPathList(args, 0, paths, error) || paths.empty()) {
        streams.err << "kiv: " << (full ? "MOTWFULL" : "MOTW") << " needs paths\n";
        return kExitUsage;
    }
    std::string text = full ? "kiv MOTWFULL\n" : "kiv MOTW\n";
    bool allFound = true;
    for (const std::string& path : paths) {
        text += "\n" + path + "\n";
        struct stat info {};
        // lstat looks at a link itself, as ReadAttribute does, so a link whose target is gone
        // still counts as existing.
        if (::lstat(path.c_str(), &info) != 0) {
            text += "  does not exist\n";
            allFound = false;
            continue;
        }
        std::vector<std::string> names =
            full ? UserAttributeNames(path)
                 : std::vector<std::string>{"user.xdg.origin.url", "user.xdg.referrer.url"};
        bool any = false;
        for (const std::string& name : names) {
            std::string value;
            if (!ReadAttribute(path, name, value)) continue;
            text += "  " + name + " = " + value + "\n";
            any = true;
        }
        if (!any) text += "  no origin recorded\n";
    }
    const int shown = ShowReport(full ? "motwfull" : "motw", text, streams);
    // The report is shown first, then a missing path overrides the result of showing it.
    return allFound ? shown : kExitFatal;
}

std::string EnvironmentReport(const std::vector<std::string>& given) {
    std::vector<std::string> entries = given;
    std::sort(entries.begin(), entries.end());
    std::string text = "kiv envstr\n\n";
    for (const std::string& entry : entries) {
        // Without an equals sign find gives npos and substr takes the whole entry; there is no
        // value to mask then, and the entry is printed as it is.
        size_t equals = entry.find('=');
        std::string name = entry.substr(0, equals);
        if (equals != std::string::npos && IsSecretName(name))
            text += name + "=********\n";
        else
            text += entry + "\n";
    }
    return text;
}

int RunEnvironment(const Args& args, Streams& streams) {
    if (!args.empty()) {
        streams.err << "kiv: envstr takes no arguments\n";
        return kExitUsage;
    }
    std::vector<std::string> entries;
    // The array ends with a null pointer and may itself be null, for example after clearenv.
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return ShowReport("envstr", EnvironmentReport(entries), streams);
}

int RunListInfo(const std::vector<std::string>& paths, Streams& streams) {
    std::string text = "kiv list info\n";
    bool allFound = true;
    for (const std::string& path : paths) {
        bool ok = false;
        text += "\n" + DescribeItemText(path, ok);
        allFound = allFound && ok;
    }
    const int shown = ShowReport("list", text, streams);
    return allFound ? shown : kExitFatal;
}

int RunBench(const Args& args, Streams& streams) {
    if (!args.empty()) {
        streams.err << "kiv: bench takes no arguments\n";
        return kExitUsage;
    }
    double totalSeconds = 10.0;
    std::string seconds = platform::GetEnvironmentValue("KIV_BENCH_SECONDS");
    // atof gives 0 for text that is no number; the floor of 0.01 seconds then applies, so the time
    // per entry stays above zero.
    if (!seconds.empty()) totalSeconds = std::max(0.01, std::atof(seconds.c_str()));
    using Clock = std::chrono::steady_clock;
    // One buffer of 1 MiB serves all entries. The ciphers encrypt it in place, so its content
    // changes from pass to pass; only the time matters here.
    std::vector<uint8_t> buffer(1u << 20, 0x5A);

    struct Entry {
        std::string name;
        std::function<void()> pass;
    };
    std::vector<Entry> entries;
    // The lambda copies algorithm, since the loop variable is gone when it runs, but refers to
    // buffer, which must live as long as entries.
    for (Algorithm algorithm : AllCheckAlgorithms())
        entries.push_back({AlgorithmName(algorithm), [&buffer, algorithm] {
                               auto digest = MakeDigest(algorithm);
                               digest->Feed(buffer.data(), buffer.size());
                               digest->Finish();
                           }});
    entries.push_back({"AES-256 CTR", [&buffer] {
                           TAesContext aes{};
                           uint8_t key[32] = {1}, iv[16] = {2};
                           AesCtrStart(key, 256, iv, aes);
                           AesCtrCrypt(buffer.data(), buffer.data(),
                                       static_cast<int32_t>(buffer.size()), aes);
                       }});
    entries.push_back({"Twofish-256 CTR", [&buffer] {
                           TTwofishContext twofish{};
                           uint8_t key[32] = {1}, iv[16] = {2};
                           TwofishCtrStart(key, 256, iv, twofish);
                           TwofishCtrCrypt(buffer.data(), buffer.data(),
                                           static_cast<int32_t>(buffer.size()), twofish);
                       }});

    const auto perEntry = std::chrono::duration<double>(totalSeconds / entries.size());
    std::string text = "kiv bench (one core, MB/s of 10^6 bytes)\n\n";
    for (const Entry& entry : entries) {
        // A stop is noticed between entries, and the lines measured so far are dropped without a
        // report.
        if (StopRequested()) return kExitStopped;
        size_t passes = 0;
        auto start = Clock::now();
        auto elapsed = std::chrono::duration<double>(0);
        // At least one pass runs, and the loop ends only when elapsed has reached perEntry, so the
        // division below never meets a zero time.
        do {
            entry.pass();
            ++passes;
            elapsed = Clock::now() - start;
        } while (elapsed < perEntry);
        // For example, 500 passes in 0.5 seconds are 524288000 bytes, which gives 1048.6 MB/s.
        double rate = static_cast<double>(passes * buffer.size()) / elapsed.count() / 1e6;
        char line[96];
        std::snprintf(line, sizeof line, "%-16s %10.1f MB/s\n", entry.name.c_str(), rate);
        text += line;
    }
    return ShowReport("bench", text, streams);
}

} // namespace kiv
