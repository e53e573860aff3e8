#include "util/CommandLineSafety.h"

#include "platform/CommandWords.h"
#include "util/FileNameRules.h"
#include "util/KeyOnCommandLine.h"

#include <vector>

namespace {

constexpr char kQuote = '"';

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool BeginsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The file name of the line's program: its first word without quotes and folders.
std::string ProgramFileName(const std::string& cmd) {
    std::vector<std::string> words = platform::SplitCommandWords(cmd, false);
    if (words.empty()) return {};
    const std::string& program = words.front();
    size_t cut = program.find_last_of("/\\");
    return cut == std::string::npos ? program : program.substr(cut + 1);
}

bool IsToolLine(const std::string& cmd, const std::string& tool) {
    return Contains(cmd, "bin/" + tool + "/") || Contains(cmd, "bin\\" + tool + "\\") ||
           BeginsWith(cmd, tool) || BeginsWith(ProgramFileName(cmd), tool);
}

// One password argument found in a command line: the span the safety check cuts, and the span
// of the secret itself.
struct PasswordSpan {
    size_t cutStart = 0;
    size_t cutEnd = 0;
    size_t secretStart = 0;
    size_t secretEnd = 0;
};

// A switch followed by its value up to a closing character: the quoted form keeps the whole
// switch in the cut, the plain form keeps the blank before the switch.
bool FindSwitchValue(const std::string& cmd, const std::string& switchText, char closing,
                     size_t cutFromOffset, PasswordSpan& span) {
    size_t p = cmd.find(switchText);
    if (p == std::string::npos) return false;
    size_t valueStart = p + switchText.size();
    size_t close = valueStart <= cmd.size() ? cmd.find(closing, valueStart) : std::string::npos;
    // A doubled quote inside the quoted run is part of the secret, not its end.
    size_t runEnd = close;
    while (closing == kQuote && runEnd != std::string::npos && runEnd + 1 < cmd.size() &&
           cmd[runEnd + 1] == kQuote)
        runEnd = cmd.find(kQuote, runEnd + 2);
    span.cutStart = p + cutFromOffset;
    span.secretStart = std::min(valueStart, cmd.size());
    span.secretEnd = runEnd == std::string::npos ? cmd.size() : runEnd;
    span.cutEnd = close == std::string::npos ? span.secretStart : close + 1;
    return true;
}

// The quoted form when present, else the plain form of a password switch ("-p", "-hp").
bool FindPasswordSwitch(const std::string& cmd, const std::string& name, PasswordSpan& span) {
    if (FindSwitchValue(cmd, std::string(1, kQuote) + name, kQuote, 0, span)) return true;
    return FindSwitchValue(cmd, " " + name, ' ', 1, span);
}

// The Kiv engine's "BATCH <password> <keyfile word>": the cut runs to the file list after
// "FROMCL", else past "NOKEYFILE", else past the quoted password itself.
bool FindKivBatchPassword(const std::string& cmd, PasswordSpan& span) {
    size_t p = cmd.find("BATCH");
    if (p == std::string::npos) return false;
    size_t restStart = std::min(p + 6, cmd.size());
    span.cutStart = p;
    span.secretStart = restStart;
    span.secretEnd = restStart;
    if (restStart < cmd.size() && cmd[restStart] == kQuote) {
        size_t close = cmd.find(kQuote, restStart + 1);
        span.secretEnd = close == std::string::npos ? cmd.size() : close + 1;
    } else {
        size_t blank = cmd.find(' ', restStart);
        span.secretEnd = blank == std::string::npos ? cmd.size() : blank;
    }
    size_t fromCl = cmd.find("FROMCL", restStart);
    size_t noKeyfile = cmd.find("NOKEYFILE", restStart);
    if (fromCl != std::string::npos)
        span.cutEnd = std::min(fromCl + 7, cmd.size());
    else if (noKeyfile != std::string::npos)
        span.cutEnd = noKeyfile + 9;
    else
        span.cutEnd = span.secretEnd;
    return true;
}

// Every password argument of the line, in the order of the checks.
std::vector<PasswordSpan> FindPasswordSpans(const std::string& cmd) {
    std::vector<PasswordSpan> spans;
    PasswordSpan span;
    bool arcOrRar = IsArcCommandLine(cmd) || IsRarCommandLine(cmd);
    if ((Is7zCommandLine(cmd) || arcOrRar) && FindPasswordSwitch(cmd, "-p", span))
        spans.push_back(span);
    if (arcOrRar && FindPasswordSwitch(cmd, "-hp", span)) spans.push_back(span);
    if (IsZpaqCommandLine(cmd)) {
        // " -key " and the key's opening quote belong to the switch. The key itself is masked
        // word by word (MaskZpaqKeys), as zpaq receives it.
        std::string keySwitch = std::string(" -key ") + kQuote;
        if (FindSwitchValue(cmd, keySwitch, kQuote, 1, span)) {
            span.secretStart = span.secretEnd = 0;
            spans.push_back(span);
        }
    }
    if (IsKivCommandLine(cmd) && FindKivBatchPassword(cmd, span)) spans.push_back(span);
    return spans;
}

// Where each word of cmd lies, split as a process start splits the line: blanks end a word
// outside double-quoted runs, a doubled quote inside a run belongs to it.
struct WordSpan {
    size_t start = 0;
    size_t end = 0;
};

std::vector<WordSpan> WordSpans(const std::string& cmd) {
    std::vector<WordSpan> words;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < cmd.size(); ++i) {
        const char c = cmd[i];
        if (quoted) {
            if (c == kQuote && i + 1 < cmd.size() && cmd[i + 1] == kQuote)
                ++i;
            else if (c == kQuote)
                quoted = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.back().end = i;
            inWord = false;
            continue;
        }
        if (!inWord) words.push_back({i, cmd.size()});
        inWord = true;
        quoted = c == kQuote;
    }
    return words;
}

// zpaq takes the word after its "-key" as the key, whatever quotes it. The switch is looked for
// on every line, since zpaq may run under another name or through a terminal and no other tool
// takes it; a "-key" followed by another switch holds no key (zpaq is left to ask).
void MaskZpaqKeys(const std::string& cmd, std::string& masked) {
    const std::vector<WordSpan> words = WordSpans(cmd);
    for (size_t n = 0; n + 1 < words.size(); ++n) {
        if (cmd.compare(words[n].start, words[n].end - words[n].start, "-key") != 0) continue;
        const WordSpan key = words[++n];
        if (cmd[key.start] == '-') continue;
        for (size_t i = key.start; i < key.end; ++i) {
            const bool enclosingQuote =
                cmd[i] == kQuote &&
                (i == key.start || (i + 1 == key.end && cmd[key.start] == kQuote));
            if (!enclosingQuote) masked[i] = '*';
        }
    }
}

// The line with every double-quoted run emptied: a quoted run is one argument of the process,
// never text a shell reads, so the characters of a name inside it are data.
// open tells whether the last run is left open.
std::string TextOutsideQuotes(const std::string& cmd, bool* open = nullptr) {
    std::string outside;
    outside.reserve(cmd.size());
    bool quoted = false;
    for (size_t i = 0; i < cmd.size(); ++i) {
        const char c = cmd[i];
        if (!quoted) {
            outside += c;
            quoted = c == kQuote;
        } else if (c != kQuote) {
            continue;
        } else if (i + 1 < cmd.size() && cmd[i + 1] == kQuote) {
            ++i;
        } else {
            outside += c;
            quoted = false;
        }
    }
    if (open) *open = quoted;
    return outside;
}

} // namespace

bool Is7zCommandLine(const std::string& cmd) {
    return IsToolLine(cmd, "7z");
}
bool IsArcCommandLine(const std::string& cmd) {
    return IsToolLine(cmd, "arc");
}
bool IsZpaqCommandLine(const std::string& cmd) {
    return IsToolLine(cmd, "zpaq");
}

bool IsRarCommandLine(const std::string& cmd) {
    // unrar takes its password on the line too ("-p" and the password in one quoted word).
    return Contains(cmd, "/rar") || Contains(cmd, "\\rar") || BeginsWith(cmd, "rar") ||
           BeginsWith(ProgramFileName(cmd), "rar") || BeginsWith(ProgramFileName(cmd), "unrar");
}

bool IsKivCommandLine(const std::string& cmd) {
    return Contains(cmd, "/kiv") || Contains(cmd, "\\kiv");
}

void RemovePasswordArgs(const std::string& cmd, std::string& out) {
    // Each applicable form computes the result anew from cmd: the last one decides.
    for (const PasswordSpan& span : FindPasswordSpans(cmd))
        out = cmd.substr(0, span.cutStart) + cmd.substr(span.cutEnd);
}

std::string MaskPasswordArgs(const std::string& cmd) {
    std::string masked = cmd;
    for (const PasswordSpan& span : FindPasswordSpans(cmd)) {
        for (size_t i = span.secretStart; i < span.secretEnd && i < masked.size(); ++i) {
            bool enclosingQuote =
                masked[i] == kQuote && (i == span.secretStart || i + 1 == span.secretEnd);
            if (!enclosingQuote) masked[i] = '*';
        }
    }
    MaskZpaqKeys(cmd, masked);
    return masked;
}

int HasShellOperators(const std::string& cmd) {
    std::string out = cmd;
    RemovePasswordArgs(cmd, out);
    for (char op : {'|', '&', '<', '>'})
        if (out.find(op) != std::string::npos) return -1;
    return 0;
}

int IsUnsafeCommandLine(const std::string& cmd, int metacharacterMode) {
    if (cmd.empty()) return -1;
    if (metacharacterMode == 1 && HasShellOperators(cmd) != 0) return -1;
    if (Contains(cmd, kRejectedString)) return -1;
    // No process argument can carry a NUL byte, quoted or not.
    if (cmd.find('\0') != std::string::npos) return -1;
    const std::string outside = TextOutsideQuotes(cmd);
    for (unsigned char c : outside)
        if (c < 32) return -1;
    if (Contains(outside, "       ")) return -1;
    return 0;
}

bool HasOpenQuote(const std::string& cmd) {
    bool open = false;
    TextOutsideQuotes(cmd, &open);
    return open;
}

int HasShellOperatorsOrEmpty(const std::string& cmd) {
    return cmd.empty() ? -1 : HasShellOperators(cmd);
}

std::string TextOutsideDoubleQuotes(const std::string& cmd) {
    return TextOutsideQuotes(cmd);
}

bool ZpaqWordsShowAKey(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    const std::string& program = words.front();
    const size_t slash = program.rfind('/');
    if (program.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "zpaq") != 0)
        return false;
    for (size_t i = 1; i + 1 < words.size(); ++i)
        if (words[i] == "-key" && words[i + 1] != "nocrypt") return true;
    return false;
}
