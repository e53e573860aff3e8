// An ARC archive opened in the started program, with a stand-in arc in the program's own bin
// folder: the menus offer deleting from it, repairing it and giving it a recovery record, and
// those items run arc on the open archive.
#include "ProgramRunSupport.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace arc_archive_program_tests {

using namespace app_test;
using testing_support::ScopedVariable;

namespace {

// One item line of arc's "v" listing: date, attributes, size, packed size, CRC, then the path.
std::string ArcItemLine(const std::string& path, unsigned size, unsigned packed) {
    char line[128];
    std::snprintf(line, sizeof line, "2020-01-02 03:04:05 ....A.. %15u %15u %8s ", size, packed,
                  "1234abcd");
    return std::string(line) + path;
}

// arc as the program expects it: "v" lists two files; every call is written to calls, and leaves
// a file calls.WORD behind for its command word.
void WriteStandInArc(const std::string& programFolder, const std::string& calls) {
    std::filesystem::create_directories(programFolder + "res/bin/arc");
    testing_support::WriteFakeProgram(
        programFolder + "res/bin/arc/arc",
        "echo \"$*\" >> '" + calls + "'\ntouch '" + calls + ".'\"$1\"\n" +
            "if [ \"$1\" = v ]; then\n" + "  printf '%s\\n' h1 h2 h3 '" +
            ArcItemLine("a.txt", 10, 7) + "' '" + ArcItemLine("b.txt", 20, 9) + "' t1 t2 t3 t4\n" +
            "fi\nexit 0\n");
}

} // namespace

TEST(ArcArchiveFromOutside, OffersDeleteRepairAndRecoveryRecordThatRunArc) {
    ScratchUser user;
    const std::string folder = CopyProgramFolder(user.root());
    const std::string calls = user.root() / "arc-calls.txt";
    WriteStandInArc(folder, calls);
    const std::string archive = user.root().Write("data/t.arc", "stand-in archive");
    const std::string dump = user.root() / "dump.txt";

    ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    ScopedVariable steps("TESSARO_TEST_STEPS",
                         "waitfor ListViewBrowser[1]=b.txt; dump " + dump +
                             "; click po_rr; waitfor file " + calls +
                             ".rr; click po_recover; waitfor file " + calls +
                             ".r; click ListViewBrowser[0]; click pmdelfromarchive; click byes; "
                             "waitfor file " +
                             calls + ".d; close");
    const auto outcome = platform::RunAndCapture({folder + "tessaro", "-ext2open", archive});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;

    const std::string shown = ReadText(dump);
    for (const char* name :
         {"po_delete", "pmdelfromarchive", "pmmorerr", "pmmorerecover", "po_rr", "po_recover"}) {
        const std::vector<std::string> line = DumpLine(shown, name);
        ASSERT_GT(line.size(), 10u) << name;
        EXPECT_EQ(line[1], "1") << name << " is not shown";
        EXPECT_EQ(line[10], "0") << name << " is hidden";
    }
    EXPECT_EQ(DumpLine(shown, "pmdelfromarchive").at(8), "Delete from archive (Del)");

    std::vector<std::string> edits;
    for (const std::string& call : Split(ReadText(calls), '\n'))
        if (call.rfind("v ", 0) != 0) edits.push_back(call);
    ASSERT_EQ(edits.size(), 3u) << ReadText(calls);
    EXPECT_EQ(edits[0], "rr -- " + archive);
    EXPECT_EQ(edits[1], "r -y -- " + archive);
    // The marked entry only, from the open archive.
    EXPECT_EQ(edits[2].rfind("d " + archive + " ", 0), 0u) << edits[2];
    EXPECT_NE(edits[2].find("a.txt"), std::string::npos) << edits[2];
    EXPECT_EQ(edits[2].find("b.txt"), std::string::npos) << edits[2];
}

} // namespace arc_archive_program_tests
