#include "platform/CommandWords.h"

namespace platform {

std::vector<std::string> SplitCommandWords(const std::string& commandLine, bool singleQuotes) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char openQuote = 0;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (openQuote) {
            if (c != openQuote) {
                word += c;
            } else if (i + 1 < commandLine.size() && commandLine[i + 1] == openQuote) {
                word += c; // a doubled quote inside the run is the quote itself
                ++i;
            } else {
                openQuote = 0;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '"' || (singleQuotes && c == '\'')) {
            openQuote = c;
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

} // namespace platform
