#include "util/ProcessLaunch.h"

#include "crypto/HexBase64.h"
#include "platform/CommandWords.h"
#include "platform/SecureRandom.h"
#include "util/CommandLineSafety.h"

#include <cstdlib>
#include <unistd.h>

namespace {

void AppendToLog(ProcessOptions& options, const std::string& text) {
    if (options.logFlag == 1) options.commandLog.push_back(MaskPasswordArgs(text));
}

// With TZ unset, glibc looks at /etc/localtime again for every local time it makes, so a tool
// listing 20,000 entries spends most of its time in stat calls. Naming the same zone file gives
// the same times without them. A TZ the user set is left alone.
void PinLocalTimeZone(platform::ChildProcess& proc) {
    if (std::getenv("TZ")) return;
    for (const auto& [name, value] : proc.extraEnvironment)
        if (name == "TZ") return;
    if (::access("/etc/localtime", R_OK) != 0) return;
    proc.extraEnvironment.emplace_back("TZ", ":/etc/localtime");
}

} // namespace

int LaunchProcess(platform::ChildProcess& proc, const std::string& cmd, ProcessOptions& options) {
    if (options.startMode == 0) {
        proc.executable.clear();
        proc.commandLine = cmd;
    } else if (options.startMode == 1) {
        std::vector<std::string> words = platform::SplitCommandWords(cmd, true);
        proc.executable = words.empty() ? std::string() : words.front();
        proc.parameters.assign(words.empty() ? words.end() : words.begin() + 1, words.end());
        // An empty executable would make the process fall back to the whole line.
        if (proc.executable.empty()) proc.commandLine.clear();
    }
    PinLocalTimeZone(proc);
    if (!proc.Start()) return -1;
    AppendToLog(options, cmd);
    return 0;
}

namespace {

// The executable and its parameters joined by blanks, with every password masked. The masking
// reads a copy written as the command builders write a line: a word holding a blank or a quote,
// and the key after zpaq's "-key", in quotes with each quote inside doubled, so every word is
// found whole. What was added for the copy is dropped again.
std::string PreparedLogText(const platform::ChildProcess& proc) {
    std::string quoted;
    std::vector<size_t> added;
    auto append = [&](const std::string& word, bool quote) {
        if (quote) {
            added.push_back(quoted.size());
            quoted += '"';
        }
        for (char c : word) {
            quoted += c;
            if (quote && c == '"') {
                added.push_back(quoted.size());
                quoted += c;
            }
        }
        if (quote) {
            added.push_back(quoted.size());
            quoted += '"';
        }
    };
    auto needsQuotes = [](const std::string& word) {
        return word.empty() || word.find_first_of(" \t\"") != std::string::npos;
    };
    append(proc.executable, !proc.executable.empty() && needsQuotes(proc.executable));
    std::string previous;
    for (const std::string& parameter : proc.parameters) {
        quoted += ' ';
        append(parameter, needsQuotes(parameter) || previous == "-key");
        previous = parameter;
    }
    const std::string masked = MaskPasswordArgs(quoted);
    std::string text;
    text.reserve(masked.size());
    size_t next = 0;
    for (size_t i = 0; i < masked.size(); ++i) {
        if (next < added.size() && added[next] == i) {
            ++next;
            continue;
        }
        text += masked[i];
    }
    return text;
}

} // namespace

int LaunchPreparedProcess(platform::ChildProcess& proc, ProcessOptions& options) {
    PinLocalTimeZone(proc);
    if (!proc.Start()) return -1;
    if (options.logFlag == 1) options.commandLog.push_back(PreparedLogText(proc));
    return 0;
}

std::string MakeRandomToken() {
    uint64_t value = platform::SecureRandomBelow(68719000000ULL);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    std::string token;
    BytesToBase64(token, bytes, 8);
    for (char& c : token) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return token.substr(0, 6);
}
