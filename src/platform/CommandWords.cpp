#include "platform/CommandWords.h"

namespace platform {

std::vector<std::string> SplitCommandWords(const std::string& commandLine, bool singleQuotes) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char openQuote = 0;
    for (char c : commandLine) {
        if (openQuote) {
            if (c == openQuote) {
                openQuote = 0;
            } else {
                word += c;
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
