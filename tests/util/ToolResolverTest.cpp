/*
 * Checks how a tool's command is built from the configured folders and the 7-Zip settings. 7-Zip
 * comes from its own folder under BinFolder or, with UseSystem7z at 1 or 2, by bare name from the
 * system path, while the other tools keep their fixed places. The resolvers only build text, so
 * most tests use folders that need not exist; ToolExists is what looks at the disk.
 */
#include "util/ToolResolver.h"

#include "support/TempFolder.h"
#include "util/FileNameRules.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tool_resolver_tests {

namespace {

ToolLocations Where(int useSystem7z, const std::string& alias = "7z") {
    ToolLocations where;
    where.BinFolder = "/opt/tessaro/res/bin/";
    where.ProgramFolder = "/opt/tessaro/";
    where.UseSystem7z = useSystem7z;
    where.SevenZipAlias = alias;
    return where;
}

} // namespace

TEST(ToolResolver, SevenZipFromItsToolFolderOrByBareName) {
    // With useSystem 0 the alias is a file name in the tool folder, and an empty one becomes 7z. A
    // refused alias does not fail the call: it yields the quoted marker *rejected_string* as the
    // command, with fromSystemPath false.
    struct Case {
        int useSystem;
        std::string alias;
        std::string command;
        bool fromPath;
    } cases[] = {
        {0, "7z", "\"/opt/tessaro/res/bin/7z/7z\"", false},
        {0, "7za", "\"/opt/tessaro/res/bin/7z/7za\"", false},
        {0, "", "\"/opt/tessaro/res/bin/7z/7z\"", false},
        {1, "7z", "7z", true},
        {2, "7zz", "7zz", true},
        // A bare name stays a name: no path, no switch, no second word.
        {1, "../x", "\"*rejected_string*\"", false},
        {1, "-h", "\"*rejected_string*\"", false},
        {1, "7z x", "\"*rejected_string*\"", false},
        // A path through ".." out of the tool folder is refused.
        {0, "../../evil", "\"*rejected_string*\"", false},
    };
    for (const Case& c : cases) {
        ResolvedTool tool = ResolveSevenZip(Where(c.useSystem, c.alias));
        EXPECT_EQ(tool.command, c.command) << c.useSystem << " " << c.alias;
        EXPECT_EQ(tool.fromSystemPath, c.fromPath) << c.alias;
        EXPECT_EQ(tool.command.find(".exe"), std::string::npos);
    }
}

TEST(ToolResolver, UnrarAndKivNeverComeFromThePath) {
    for (int useSystem : {0, 1, 2}) {
        ResolvedTool unrar = ResolveUnrar(Where(useSystem));
        EXPECT_EQ(unrar.command, "\"/opt/tessaro/res/bin/unrar/unrar\"");
        EXPECT_FALSE(unrar.fromSystemPath);
        EXPECT_EQ(ResolveKiv(Where(useSystem)).path, "/opt/tessaro/kiv");
    }
    ResolvedTool zstd = ResolveBundledTool(Where(2), "zstd", "zstd");
    EXPECT_EQ(zstd.path, "/opt/tessaro/res/bin/zstd/zstd");
    EXPECT_EQ(zstd.command, "\"/opt/tessaro/res/bin/zstd/zstd\"");
}

TEST(ToolResolver, ExistenceOfTheLinkedAndTheMissingTools) {
    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder / "bin/7z");
    std::filesystem::create_symlink("/usr/bin/7zz", folder / "bin/7z/7z");
    // UseSystem7z and SevenZipAlias keep their defaults for the first checks, which hold only
    // while these lead to bin/7z/7z.
    ToolLocations where;
    where.BinFolder = folder / "bin/";
    where.ProgramFolder = folder.path();
    EXPECT_TRUE(ToolExists(ResolveSevenZip(where)));
    EXPECT_FALSE(ToolExists(ResolveUnrar(where)));
    EXPECT_FALSE(ToolExists(ResolveKiv(where)));
    where.UseSystem7z = 1;
    where.SevenZipAlias = "7zz";
    // The name is now looked up in the system path, so 7zz must be installed there.
    EXPECT_TRUE(ToolExists(ResolveSevenZip(where)));
    where.SevenZipAlias = "no-such-7z-program";
    EXPECT_FALSE(ToolExists(ResolveSevenZip(where)));
}

} // namespace tool_resolver_tests
