/*
 * Checks the wording and visibility of the labels that describe a task, as worked out by
 * DescribeTask from the request, the mode number, a suffix for the action and a set of texts. No
 * window is involved: the result is a plain structure whose fields are compared one by one. The
 * main choice under test is whether the output is a file or a folder, which depends on the
 * operation and the backend as well as on the path.
 */
#include "tasks/TaskDescription.h"

#include "tasks/TaskModes.h"

#include <gtest/gtest.h>

namespace task_description_tests {

namespace {

// Fills only the four fields that the cases vary; the rest keep their defaults until a test sets
// them.
TaskRequest Request(const std::string& operation, const std::string& backend,
                    const std::string& input, const std::string& output) {
    TaskRequest request;
    request.Operation = operation;
    request.Backend = backend;
    request.InputPath = input;
    request.OutputPath = output;
    return request;
}

TEST(DescribeTask, FolderOutputs) {
    DescriptionTexts texts;
    TaskDescription d = DescribeTask(Request("extract", "UN7Z", "/a/t.7z", "/"), 0, "", texts);
    EXPECT_FALSE(d.OutputIsFile);
    EXPECT_EQ(d.l4.caption, "/"); // the root is shown whole
    EXPECT_TRUE(d.l4.visible);
    // Here the archive lies in the output folder itself, and the separate output label is hidden;
    // the folder is still given by the hint of l2.
    d = DescribeTask(Request("extract", "UN7Z", "/t.7z", "/"), 0, "", texts);
    EXPECT_FALSE(d.l4.visible);
    EXPECT_EQ(d.l2.hint, "/");
    // An output ending with "/" is a folder output for operations that write no archive.
    d = DescribeTask(Request("convert", "7Z", "na", "/x/y/"), 0, "", texts);
    EXPECT_FALSE(d.OutputIsFile);
}

TEST(DescribeTask, FileOutputs) {
    DescriptionTexts texts;
    // The type in the action label comes from the output name, not the backend: a 7Z backend
    // writing new.zip gives ".ZIP".
    TaskRequest request = Request("archive", "7Z", "na", "/x/new.zip");
    request.ActionCaption = "Add";
    TaskDescription d = DescribeTask(request, 0, " level 5", texts);
    EXPECT_TRUE(d.OutputIsFile);
    EXPECT_EQ(d.LabelAction, "Add .ZIP level 5");
    EXPECT_EQ(d.l1.caption, "Create ");
    EXPECT_EQ(d.l2.caption, "new.zip");
    EXPECT_EQ(d.l2.hint, "/x");
    EXPECT_EQ(d.TitleText, "Create new.zip");
    EXPECT_FALSE(d.l4.visible);
    EXPECT_FALSE(d.exploreOutput.visible);

    // Without a caption the type must stand alone, with no blank in front.
    request.ActionCaption.clear();
    EXPECT_EQ(DescribeTask(request, 0, "", texts).LabelAction, ".ZIP");
    EXPECT_EQ(DescribeTask(Request("repair", "RAR", "/a.rar", "/a.rar"), 0, "", texts).l1.caption,
              "Recover archive ");
    EXPECT_EQ(DescribeTask(Request("rrec", "RAR", "/a.rar", "/a/"), 0, "", texts).l1.caption,
              "Create recovery records ");
    // Backends that extract write into folders whatever the path looks like.
    EXPECT_FALSE(DescribeTask(Request("x", "UNZSTD", "/a.zst", "/a"), 0, "", texts).OutputIsFile);
}

TEST(DescribeTask, TestListBenchmarkAndDropInstance) {
    DescriptionTexts texts;
    TaskDescription d = DescribeTask(Request("test", "7Z", "/a/t.7z", ""), kModeTest, "", texts);
    EXPECT_EQ(d.l1.caption, "Test ");
    EXPECT_EQ(d.TitleText, "Test t.7z");
    // The same operation has two captions, and the mode number picks between them: 4 gives "Info "
    // and 5 gives "List ".
    EXPECT_EQ(DescribeTask(Request("list", "7Z", "/a/t.7z", ""), 4, "", texts).l1.caption, "Info ");
    EXPECT_EQ(DescribeTask(Request("list", "7Z", "/a/t.7z", ""), 5, "", texts).l1.caption, "List ");

    d = DescribeTask(Request("bench", "7Z", "na", "na"), kModeBenchmark, "", texts);
    EXPECT_EQ(d.TitleText, "System benchmark");
    EXPECT_EQ(d.l3.caption, "System benchmark ");
    EXPECT_FALSE(d.l7Visible);

    // A task started by a drop works through a temporary folder, so the output labels are hidden
    // and a button for that folder is offered instead.
    TaskRequest drop = Request("extract", "UN7Z", "/a/t.7z", "/b/");
    drop.FromDropInstance = true;
    drop.TempPath = "/tmp/x/";
    d = DescribeTask(drop, 0, "", texts);
    EXPECT_FALSE(d.l3.visible);
    EXPECT_FALSE(d.l4.visible);
    EXPECT_EQ(d.LabelAction, "Drag and Drop");
    EXPECT_TRUE(d.exploreTemp.visible);
    EXPECT_EQ(d.exploreTemp.caption, "Explore TMP");
}

} // namespace

} // namespace task_description_tests
