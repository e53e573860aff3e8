#include "util/CommandLineSafety.h"

#include <gtest/gtest.h>

namespace command_line_safety_tests {

namespace {
const std::string k7z = "\"/opt/tessaro/res/bin/7z/7z\"";
}

TEST(IsUnsafeCommandLine, RefusedWhateverTheOption) {
    for (int option : {0, 1}) {
        EXPECT_EQ(IsUnsafeCommandLine("", option), -1);
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"x\"\t\"y\"", option), -1);
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"x\"\n", option), -1);
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"x\"       \"y\"", option), -1);
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"*rejected_string*\"", option), -1);
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"x\"      \"y\"", option), 0);
    }
}

TEST(IsUnsafeCommandLine, ANameInQuotesIsDataWhateverItHolds) {
    // Each is one exact argument of the process: a name may hold any of these on this system.
    for (const char* name : {"tab\there", "line\nbreak", "cr\rhere", "seven       blanks", "a\"\"b",
                             "\"\"", "x\"\" \"\"y"}) {
        const std::string line = k7z + " t \"/d/" + name + "\" -bb1";
        EXPECT_EQ(IsUnsafeCommandLine(line, 0), 0) << line;
    }
    // Outside a quoted run they are still refused, after a doubled quote too.
    EXPECT_EQ(IsUnsafeCommandLine(k7z + " t \"/d/a\"\"b\"\t-bb1", 0), -1);
    EXPECT_EQ(IsUnsafeCommandLine(k7z + " t \"/d/a\"\"b\"       -bb1", 0), -1);
    // A run left open takes the rest of the line.
    EXPECT_EQ(IsUnsafeCommandLine(k7z + " t \"/d/a\tb", 0), 0);
    // No argument carries a NUL byte, quoted or not.
    EXPECT_EQ(IsUnsafeCommandLine(k7z + " t \"/d/a" + std::string(1, '\0') + "b\"", 0), -1);
    // The sentinel is refused inside quotes as before.
    EXPECT_EQ(IsUnsafeCommandLine(k7z + " t \"*rejected_string*\"", 0), -1);
}

TEST(IsUnsafeCommandLine, OperatorsOnlyWithTheOption) {
    std::string line = k7z + " a \"out.7z\" \"tom&jerry.txt\"";
    EXPECT_EQ(IsUnsafeCommandLine(line, 0), 0);
    EXPECT_EQ(IsUnsafeCommandLine(line, 1), -1);
}

TEST(IsUnsafeCommandLine, PasswordsMayHoldOperators) {
    for (const char* op : {"&", "|", "<", ">"}) {
        std::string password = std::string("pa") + op + "ss";
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"-p" + password + "\" \"out.7z\" \"in.txt\"", 1),
                  0)
            << op;
        EXPECT_EQ(IsUnsafeCommandLine(k7z + " a \"-psecret\" \"out.7z\" \"in" + op + ".txt\"", 1),
                  -1)
            << op;
    }
    // arc plain password word: accepted when a blank follows, refused as the last word.
    std::string arc = "\"/opt/tessaro/res/bin/arc/arc\"";
    EXPECT_EQ(IsUnsafeCommandLine(arc + " a -pse&cret \"out.arc\"", 1), 0);
    EXPECT_EQ(IsUnsafeCommandLine(arc + " a \"out.arc\" -pse&cret", 1), -1);
    // zpaq quoted key.
    EXPECT_EQ(IsUnsafeCommandLine("\"/r/bin/zpaq/zpaq\" a \"o.zpaq\" \"in\" -key \"k|ey\"", 1), 0);
    // Kiv engine BATCH password.
    std::string kiv = "\"/opt/tessaro/kiv\" KIV \"/o/out\" 0 KCOMPRESS2 SHA3_256 CRC32 ";
    EXPECT_EQ(IsUnsafeCommandLine(kiv + "SRIATS BATCH \"p&w\" NOKEYFILE FROMCL \"/in\"", 1), 0);
    EXPECT_EQ(IsUnsafeCommandLine(kiv + "SRIATS BATCH \"p&w\" NOKEYFILE FROMCL \"/i&n\"", 1), -1);
    // A keyfile extraction: neither FROMCL nor NOKEYFILE follows, the password is still cut.
    EXPECT_EQ(IsUnsafeCommandLine(kiv + "BATCH \"a&very&long&password\" \"/k/key\"", 1), 0);
}

TEST(IsUnsafeCommandLine, UnrecognisedProgramKeepsItsPassword) {
    std::string line = "\"/opt/other/sevenzip\" a \"-pa&b\" \"out.7z\"";
    EXPECT_EQ(IsUnsafeCommandLine(line, 1), -1);
}

TEST(Recognisers, ToolFolderFirstCharactersOrProgramName) {
    EXPECT_TRUE(Is7zCommandLine("\"/x/res/bin/7z/7z\" l a.7z"));
    EXPECT_TRUE(Is7zCommandLine("7zz l a.7z"));
    EXPECT_TRUE(Is7zCommandLine("\"/usr/bin/7zz\" l a.7z"));
    EXPECT_FALSE(Is7zCommandLine("\"/usr/bin/zstd\" -d a.7z"));
    EXPECT_TRUE(IsZpaqCommandLine("zpaq l x.zpaq"));
    EXPECT_TRUE(IsArcCommandLine("\"/x/res/bin/arc/arc\" l a.arc"));
    EXPECT_TRUE(IsRarCommandLine("\"/opt/rar/rar\" l a.rar"));
}

TEST(RemovePasswordArgs, CutsTheFormsOfEachBackend) {
    const std::pair<std::string, std::string> cases[] = {
        {"7z a \"-psecret\" \"o.7z\"", "7z a  \"o.7z\""},
        {"7z a -psecret o.7z", "7z a o.7z"},
        {"7z a o.7z -psecret", "7z a o.7z secret"},
        {"rar a \"-hpsecret\" o.rar", "rar a  o.rar"},
        {"zpaq a o.zpaq in -key \"k\" -m5", "zpaq a o.zpaq in  -m5"},
        {"\"/p/kiv\" BATCH \"pw\" NOKEYFILE FROMCL \"/in\"", "\"/p/kiv\" \"/in\""},
    };
    for (const auto& [in, expected] : cases) {
        std::string out = in;
        RemovePasswordArgs(in, out);
        EXPECT_EQ(out, expected) << in;
    }
}

TEST(MaskPasswordArgs, NoPasswordLeftInTheClear) {
    EXPECT_EQ(MaskPasswordArgs("7z a \"-psecret\" \"o.7z\""), "7z a \"-p******\" \"o.7z\"");
    EXPECT_EQ(MaskPasswordArgs("7z a o.7z -psecret"), "7z a o.7z -p******");
    EXPECT_EQ(MaskPasswordArgs("rar a \"-pone\" \"-hptwo\" o.rar"),
              "rar a \"-p***\" \"-hp***\" o.rar");
    EXPECT_EQ(MaskPasswordArgs("zpaq a o in -key \"k3y\""), "zpaq a o in -key \"***\"");
    EXPECT_EQ(MaskPasswordArgs("\"/p/kiv\" X BATCH \"pw\" NOKEYFILE"),
              "\"/p/kiv\" X BATCH \"**\" NOKEYFILE");
    EXPECT_EQ(MaskPasswordArgs("rar x \"-pa\"\"b c\" \"o.rar\""), "rar x \"-p******\" \"o.rar\"");
    EXPECT_EQ(MaskPasswordArgs("7z l \"a.7z\""), "7z l \"a.7z\"");
}

// zpaq takes the word after its "-key" as the key, however the line names the program or
// quotes the key; nothing else of the line is masked.
TEST(MaskPasswordArgs, ZpaqKeyWhateverItsQuotingOrProgram) {
    const std::string zpaq = "\"/o/res/bin/zpaq/zpaq\"";
    const std::pair<std::string, std::string> cases[] = {
        // The key unquoted (a command-line test), quoted, with blanks, with a doubled quote.
        {zpaq + " x \"/a/k.zpaq\" -test -key Secret1",
         zpaq + " x \"/a/k.zpaq\" -test -key *******"},
        {zpaq + " x \"/a/k.zpaq\" -key \"Secret1\" -to \"/o/\"",
         zpaq + " x \"/a/k.zpaq\" -key \"*******\" -to \"/o/\""},
        {zpaq + " x \"/a/k.zpaq\" -test -key \"my sec ret\"",
         zpaq + " x \"/a/k.zpaq\" -test -key \"**********\""},
        {zpaq + " x \"/a/k.zpaq\" -test -key \"a\"\"b\"",
         zpaq + " x \"/a/k.zpaq\" -test -key \"****\""},
        {zpaq + " x \"/a/k.zpaq\" -test -key \"-dash\"",
         zpaq + " x \"/a/k.zpaq\" -test -key \"*****\""},
        // The key before the command (creation).
        {zpaq + " -key \"k y\" -method 3 a \"/o.zpaq\" \"/in\"",
         zpaq + " -key \"***\" -method 3 a \"/o.zpaq\" \"/in\""},
        // The program by its bare name, under another name, through a terminal, in a folder
        // whose name holds "zpaq" and a blank.
        {"zpaq l a.zpaq -key Secret1", "zpaq l a.zpaq -key *******"},
        {"\"/opt/tools/zp\" l \"a.zpaq\" -key \"Secret1\"",
         "\"/opt/tools/zp\" l \"a.zpaq\" -key \"*******\""},
        {"xterm -e zpaq l \"a.zpaq\" -key \"Secret1\"",
         "xterm -e zpaq l \"a.zpaq\" -key \"*******\""},
        {"\"/home/u/my zpaq/zpaq\" l \"/d/a b.zpaq\" -key \"Secret1\"",
         "\"/home/u/my zpaq/zpaq\" l \"/d/a b.zpaq\" -key \"*******\""},
        // A name that holds " -key " is a name; the key after it is still found.
        {zpaq + " x \"/d/x -key \" -test -key \"K9\"",
         zpaq + " x \"/d/x -key \" -test -key \"**\""},
        // No key on the line: zpaq asks, or "-key" is a quoted name, or the line holds none.
        {zpaq + " x \"/a/k.zpaq\" -test -key", zpaq + " x \"/a/k.zpaq\" -test -key"},
        {zpaq + " -key -method 3 a \"/o.zpaq\" \"/in\"",
         zpaq + " -key -method 3 a \"/o.zpaq\" \"/in\""},
        {zpaq + " a \"/o.zpaq\" \"-key\" \"/in\"", zpaq + " a \"/o.zpaq\" \"-key\" \"/in\""},
        {"\"/r/bin/7z/7z\" x \"/d/bin/zpaq/a.7z\" \"-o/out\"",
         "\"/r/bin/7z/7z\" x \"/d/bin/zpaq/a.7z\" \"-o/out\""},
    };
    for (const auto& [line, masked] : cases)
        EXPECT_EQ(MaskPasswordArgs(line), masked) << line;
}

TEST(HasShellOperatorsOrEmpty, IgnoresTheOption) {
    EXPECT_EQ(HasShellOperatorsOrEmpty(""), -1);
    EXPECT_EQ(HasShellOperatorsOrEmpty("cp a&b c"), -1);
    EXPECT_EQ(HasShellOperatorsOrEmpty("cp a b"), 0);
}

} // namespace command_line_safety_tests
