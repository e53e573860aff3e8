/*
 * Checks the order of the lines in rendered archive and extraction scripts, and the cases that
 * give no script. The renderers take plain options plus a set of hooks that build commands, ask
 * for confirmation and report to the user, so fakes with fixed answers stand in for the real
 * pages. Result 1 means a script was made and 0 that there is none. Deletion lines matter most
 * here: they may come only after the archives they depend on.
 */
#include "tasks/ScriptRender.h"

#include <gtest/gtest.h>

namespace script_render_tests {

namespace {

// Hooks whose builders hand back fixed commands, so the order of the lines is what is tested.
struct FakeArchivePage {
    // These fields are the fake's answers and its records. The hooks capture the page's address,
    // so the page must outlive the hooks it hands out.
    bool confirm = true;
    bool refuseRow2 = false;
    std::vector<std::string> marks;
    std::string warned;

    ArchiveScriptHooks Hooks() {
        ArchiveScriptHooks hooks;
        hooks.confirmDelete = [this] { return confirm; };
        hooks.deletionCommand = [] { return std::string("wipe originals"); };
        hooks.buildTar = [](BuiltLine& tar) {
            // The command, the job id and the output. The folder "/w/" given here is where the
            // expected scripts create their stage.
            tar = {"7z a -ttar \"$stage/out.tar\" in", "T", "/w/"};
            return true;
        };
        hooks.markRow = [this](int row, bool marked) {
            marks.push_back(std::to_string(row) + (marked ? "+" : "-"));
        };
        // The scope is a row number as text when each row gets its own archive, and "all" for one
        // common archive, hence "out2" or "outall" in the expected commands.
        hooks.build = [this](const std::string& scope, BuiltLine& built) {
            if (refuseRow2 && scope == "2") return false;
            built = {"7z a out" + scope, "J" + scope, "out" + scope};
            return true;
        };
        hooks.warn = [this](const std::string& text) { warned = text; };
        return hooks;
    }
};

TEST(ScriptRenderTest, ArchiveLinesFollowTheJobAndDeleteOnlyAfterTheArchiveIsMade) {
    struct Case {
        const char* what;
        ArchiveScriptOptions options;
        bool confirm;
        std::string script;
    };
    ArchiveScriptOptions separate;
    separate.separate = true;
    separate.rows = 3;
    ArchiveScriptOptions tar;
    tar.tarBefore = true;
    tar.deleteInputs = true;
    tar.rows = 2;
    // A copy of the tar options, so deleteInputs is still set; the expected pipe script is
    // nevertheless a single line, with no stage lines and no deletion.
    ArchiveScriptOptions pipe = tar;
    pipe.pipe = true;
    ArchiveScriptOptions plainDelete;
    plainDelete.deleteInputs = true;
    plainDelete.rows = 2;
    const Case cases[] = {
        {"separate", separate, true, "7z a out1\r\n7z a out2\r\n7z a out3\r\n"},
        // The TAR is made in the script's own stage beside the archive, which goes last.
        {"tar, originals after the archive", tar, true,
         "stage=$(mktemp -d \"/w/.tessaro-stage-XXXXXXXXXX\")\r\n7z a -ttar \"$stage/out.tar\" "
         "in\r\n7z a outall\r\nwipe originals\r\nrm -rf \"$stage\"\r\n"},
        {"tar, deletion declined", tar, false,
         "stage=$(mktemp -d \"/w/.tessaro-stage-XXXXXXXXXX\")\r\n7z a -ttar \"$stage/out.tar\" "
         "in\r\n7z a outall\r\nrm -rf \"$stage\"\r\n"},
        {"pipe", pipe, true, "7z a -ttar \"$stage/out.tar\" in | 7z a outall\r\n"},
        {"deletion", plainDelete, true, "7z a outall\r\nwipe originals\r\n"},
        {"deletion declined", plainDelete, false, "7z a outall\r\n"},
    };
    for (const Case& c : cases) {
        // A new page for each case, so that no marks or warnings carry over from the one before.
        FakeArchivePage page;
        page.confirm = c.confirm;
        const RenderedScript out = RenderArchiveScript(c.options, page.Hooks());
        EXPECT_EQ(out.result, 1) << c.what;
        EXPECT_EQ(out.script, c.script) << c.what;
    }
}

TEST(ScriptRenderTest, SeparateArchivesMarkEachRowAndKeepTheLastJob) {
    FakeArchivePage page;
    ArchiveScriptOptions options;
    options.separate = true;
    options.rows = 3;
    const RenderedScript out = RenderArchiveScript(options, page.Hooks());
    EXPECT_EQ(out.jobId, "J3");
    EXPECT_EQ(out.output, "out3");
    // Each row is marked before its command is built and cleared before the next row begins, while
    // job id and output are overwritten by each row and end as those of row 3.
    EXPECT_EQ(page.marks, (std::vector<std::string>{"1+", "1-", "2+", "2-", "3+", "3-"}));
}

TEST(ScriptRenderTest, RefusalsGiveNoScript) {
    FakeArchivePage page;
    page.refuseRow2 = true;
    ArchiveScriptOptions options;
    options.separate = true;
    options.rows = 3;
    // Row 1 was already built when row 2 refuses, yet the result is 0: one refusal gives up the
    // whole script. Row 3 is never reached, or the last mark would be "3-".
    EXPECT_EQ(RenderArchiveScript(options, page.Hooks()).result, 0);
    EXPECT_EQ(page.marks.back(), "2-"); // the failed row's mark is cleared too

    ArchiveScriptOptions upx;
    upx.isUpx = true;
    const RenderedScript out = RenderArchiveScript(upx, page.Hooks());
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.script.empty());
    // Finding the text at position 0 makes this a test of how the warning starts; the rest of it
    // is free to change.
    EXPECT_EQ(page.warned.rfind("UPX\r\nSorry, cannot export task definition", 0), 0u)
        << page.warned;
}

// Each archive's lines in order, each archive a section of its own, the deletion last, after
// the comment that makes it wait for every archive; the open archive's deletion apart.
TEST(ScriptRenderTest, ExtractionLinesFollowTheArchivesAndDeleteLast) {
    ExtractScriptHooks hooks;
    // Two lines for each archive, to show that they stay together under that archive's own
    // heading.
    hooks.build = [](const std::string& archive, ArchiveLines& built) {
        built = {{"7z x " + archive, "wipe " + archive + ".tar"}, "X", "/out/", ""};
        return true;
    };
    hooks.confirmDelete = [] { return true; };
    hooks.deletionCommand = [] { return std::string("wipe"); };
    ExtractScriptOptions list;
    list.archives = {"a.7z", "b.tar.gz"};
    list.deleteInputs = true;
    EXPECT_EQ(RenderExtractScript(list, hooks).script,
              "# \"a.7z\"\r\n7z x a.7z\r\nwipe a.7z.tar\r\n# \"b.tar.gz\"\r\n7z x b.tar.gz\r\n"
              "wipe b.tar.gz.tar\r\n# when every archive above was done:\r\nwipe\r\n");
    ExtractScriptOptions open;
    // With the list empty, the open archive is the one extracted. Its deletion part is set off by
    // a blank line, which the list's script does not have.
    open.openArchive = "c.tgz";
    open.deleteInputs = true;
    EXPECT_EQ(RenderExtractScript(open, hooks).script,
              "# \"c.tgz\"\r\n7z x c.tgz\r\nwipe c.tgz.tar\r\n\r\n# when every archive above was "
              "done:\r\nwipe\r\n");
    // Neither a list nor an open archive: there is nothing to extract and so no script.
    EXPECT_EQ(RenderExtractScript(ExtractScriptOptions{}, hooks).result, 0);
}

// An archive no script can do as OK does is left out and named with why, before anything runs;
// with one left out no archive is deleted (OK deletes none either), and without any other there
// is no script. A builder's refusal stops the whole script.
TEST(ScriptRenderTest, ArchivesAScriptCannotDoAreLeftOutAndSaid) {
    std::string said;
    bool asked = false;
    ExtractScriptHooks hooks;
    hooks.build = [](const std::string& archive, ArchiveLines& built) {
        // Returning false is a refusal and ends the script; returning true with whyNot filled in
        // only leaves this archive out.
        if (archive == "refused.7z") return false;
        if (archive.ends_with(".kiv"))
            built.whyNot = "no way";
        else
            built = {{"7z x " + archive}, "X", "/out/", ""};
        return true;
    };
    // The bar after each call shows how often the hook ran: one bar at the end means that all was
    // said in one message.
    hooks.leftOut = [&said](const std::string& text) { said += text + "|"; };
    // Records the question and agrees to it, so a missing deletion line can't be explained by the
    // user having declined.
    hooks.confirmDelete = [&asked] { return asked = true; };
    hooks.deletionCommand = [] { return std::string("wipe"); };
    ExtractScriptOptions list;
    list.archives = {"/d/a.kiv", "/d/b.7z"};
    list.deleteInputs = true;
    const RenderedScript made = RenderExtractScript(list, hooks);
    EXPECT_EQ(made.result, 1);
    EXPECT_EQ(made.script, "# \"/d/b.7z\"\r\n7z x /d/b.7z\r\n");
    // The user isn't even asked once an archive was left out, since the deletion is dropped
    // anyway.
    EXPECT_FALSE(asked);
    EXPECT_EQ(said,
              "Not in the script, which cannot do with these archives what OK does:\r\n/d/a.kiv: "
              "no way\r\n\r\nThe script deletes no archive.|");

    said.clear();
    list.archives = {"/d/a.kiv"};
    // Without a deletion request the message must also lose its closing sentence about deleting no
    // archive.
    list.deleteInputs = false;
    EXPECT_EQ(RenderExtractScript(list, hooks).result, 0);
    EXPECT_EQ(said, "Not in the script, which cannot do with these archives what OK does:\r\n"
                    "/d/a.kiv: no way|");

    // The good archive comes first, so its lines were already built when the second one refuses;
    // they must not be handed out as a partial script.
    list.archives = {"/d/b.7z", "refused.7z"};
    EXPECT_EQ(RenderExtractScript(list, hooks).result, 0);
}

} // namespace

} // namespace script_render_tests
