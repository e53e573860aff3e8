/*
 * Splits a command line into words at blanks outside quotes; one scanner serves both public
 * functions, of which one returns only the text and the other also whether a word had quotes.
 */
#include "platform/CommandWords.h"

namespace platform {

namespace {

// A backslash is an ordinary character here, and a quote left open runs to the end of the line,
// its word still returned.
std::vector<CommandWord> SplitWords(const std::string& commandLine, bool singleQuotes) {
    std::vector<CommandWord> words;
    CommandWord word;
    bool inWord = false;
    char openQuote = 0;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (openQuote) {
            if (c != openQuote) {
                word.text += c;
            } else if (i + 1 < commandLine.size() && commandLine[i + 1] == openQuote) {
                word.text += c; // a doubled quote inside the run is the quote itself
                ++i;
            } else {
                openQuote = 0;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            // Clears the quoted mark too, which would otherwise carry over to the next word.
            word = {};
            inWord = false;
            continue;
        }
        // Set before the quote test, so "" alone still gives an empty word.
        inWord = true;
        if (c == '"' || (singleQuotes && c == '\'')) {
            // A quote may open inside a word: a"b c"d is the single word ab cd.
            openQuote = c;
            word.quoted = true;
        } else {
            word.text += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

} // namespace

std::vector<std::string> SplitCommandWords(const std::string& commandLine, bool singleQuotes) {
    std::vector<std::string> words;
    for (CommandWord& word : SplitWords(commandLine, singleQuotes))
        words.push_back(std::move(word.text));
    return words;
}

std::vector<CommandWord> SplitTypedCommandWords(const std::string& commandLine) {
    return SplitWords(commandLine, false);
}

} // namespace platform
