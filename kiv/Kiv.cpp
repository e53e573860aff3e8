/*
 * Dispatches a command line to the function that carries it out. RunKiv looks up the first
 * argument in a table of words and passes the remaining ones to its handler, whose return value
 * becomes the exit code. When no word matches, arguments that all name existing items are
 * described as by "list info"; anything else is a usage error.
 */
#include "Kiv.h"

#include "ArchiveRead.h"
#include "ArchiveWrite.h"
#include "Check.h"
#include "Compare.h"
#include "Previews.h"
#include "SplitJoin.h"
#include "SystemReports.h"
#include "Wipe.h"

#include <sys/stat.h>

namespace kiv {

namespace {

using WordHandler = int (*)(const Args&, Streams&);

struct Word {
    const char* word;
    WordHandler run;
};

// Words are matched exactly, case included, so "check" does not find CHECK. The lambdas adapt
// functions that need an extra argument or a different parameter list to the common handler
// signature.
const Word kWords[] = {
    {"KIV", RunKivArchive},
    {"UNKIV", RunUnkiv},
    {"WIPE", RunWipe},
    {"SANITIZE", RunSanitize},
    {"CHECK", RunCheck},
    {"COMPARE", RunCompare},
    {"RFS", RunSplit},
    {"RFJ", RunJoin},
    {"HEXPREVIEW", RunHexPreview},
    {"TEXTPREVIEW", RunTextPreview},
    {"MOTW", [](const Args& a, Streams& s) { return RunMarkOfTheWeb(a, s, false); }},
    {"MOTWFULL", [](const Args& a, Streams& s) { return RunMarkOfTheWeb(a, s, true); }},
    {"envstr", RunEnvironment},
    {"bench", RunBench},
    {"list",
     [](const Args& a, Streams& s) {
         std::vector<std::string> paths;
         std::string error;
         // The order of the tests matters: emptiness is checked before a[0] is read, and the paths
         // are expanded from index 1, past "info".
         if (a.empty() || a[0] != "info" || !ExpandPathList(a, 1, paths, error) || paths.empty()) {
             s.err << "kiv: list needs: info paths\n";
             return kExitUsage;
         }
         return RunListInfo(paths, s);
     }},
};

bool AllExist(const Args& args) {
    for (const std::string& arg : args) {
        struct stat info {};
        // lstat looks at the link itself, so a link whose target is gone still counts as existing.
        if (::lstat(arg.c_str(), &info) != 0) return false;
    }
    return !args.empty();
}

} // namespace

std::string UsageText() {
    return "kiv: the Tessaro engine\n"
           "usage: kiv WORD arguments...\n"
           "  KIV name volume-bytes KCOMPRESS0..3 volume-check object-check stream-word\n"
           "      BATCH [password|nocrypt|- NOKEYFILE|keyfile] | INTERACTIVE, FROMCL items\n"
           "  UNKIV archive target [RESETDATE] [SETATTR|RESETATTR]\n"
           "      [SKIPEXISTING|RENAMEEXTRACTED|RENAMEEXISTING|OVERWRITEEXISTING]\n"
           "      EXTRACT2DIR|EXTRACT2TEST|EXTRACT2TESTB|EXTRACT2LIST|EXTRACT2LISTV\n"
           "      INTERACTIVE|BATCH password keyfile\n"
           "  WIPE NONE|QUICK|ZERO|RECYCLE|VERY_FAST|FAST|MEDIUM|SLOW|VERY_SLOW paths\n"
           "  SANITIZE ZERO|VERY_FAST|FAST|MEDIUM|SLOW|VERY_SLOW folder\n"
           "  CHECK [HEX|BASE64|LSBHEX] algorithms|ALL|LIST|PREVIEW|mode [TO folder] ON paths\n"
           "  COMPARE file1 file2\n"
           "  RFS base bytes checkword|NOALGO BATCH input\n"
           "  RFJ first-volume BATCH output\n"
           "  HEXPREVIEW file | TEXTPREVIEW file\n"
           "  MOTW paths | MOTWFULL paths\n"
           "  envstr | bench | list info paths | paths\n"
           "Any path list may be given as FROMLIST listfile (one path a line).\n"
           "Exit codes: 0 done, 1 warning, 2 error, 7 command-line error, 8 out of memory,\n"
           "255 stopped.\n";
}

int RunKiv(const Args& args, Streams& streams) {
    if (args.empty()) {
        streams.out << UsageText();
        return kExitOk;
    }
    // Relies on the return above: with no arguments, begin() + 1 would be past the end.
    const Args rest(args.begin() + 1, args.end());
    for (const Word& word : kWords)
        if (args[0] == word.word) return word.run(rest, streams);
    // Words take precedence over paths: a file called "bench" has to be given as "./bench" to be
    // described. One path that does not exist is enough to make the whole line an error.
    if (AllExist(args)) return RunListInfo(args, streams);
    streams.err << "kiv: unknown word " << args[0] << "\n" << UsageText();
    return kExitUsage;
}

} // namespace kiv
