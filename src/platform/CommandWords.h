#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits a command line into its words. Words are separated by blanks, tabs, CR or LF; a run in
// double quotes belongs to one word and loses its quotes. With singleQuotes, a run in single
// quotes does too, and a quote of the other kind inside a run stays part of the word. Inside a
// run, its quote written twice is one quote of the word ("a""b" is a"b).
// A backslash is an ordinary character. An unclosed quote runs to the end of the line.
std::vector<std::string> SplitCommandWords(const std::string& commandLine, bool singleQuotes);

// A word of a line split by the double-quote rule, with how it was written: quoted when any of
// it stood inside double quotes. A builder writes every name quoted and its own operators bare.
struct CommandWord {
    std::string text;
    bool quoted = false;
};
std::vector<CommandWord> SplitTypedCommandWords(const std::string& commandLine);

} // namespace platform
