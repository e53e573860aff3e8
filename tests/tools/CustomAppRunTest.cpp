/*
 * Checks how a custom application and a file name become a launch plan, made of a kind, an
 * argument list and the text shown for a refusal. Nothing is started; the tests only compare
 * plans. The entries come from Apps: simple commands take the file as an argument or inside a web
 * address, while advanced ones put its name between a "before" and an "after" part. The last test
 * covers captions and which entries are visible.
 */
#include "tools/CustomAppRun.h"

#include <gtest/gtest.h>

namespace custom_app_run_tests {

namespace {

using Kind = tools::AppLaunch::Kind;
using Args = std::vector<std::string>;

// Applications are numbered from 1. Number 4 holds shell operators for the refusal test, and
// numbers from 5 on stay empty.
CustomAppsState Apps() {
    CustomAppsState state;
    state.apps.commands[1] = "/opt/tools/viewer";
    state.apps.commands[2] = "https://search.example/?q=";
    state.apps.commands[3] = "gimp";
    state.apps.commands[4] = "viewer | rm -rf ~";
    // The space at the end makes the file an argument of its own. The second entry ends in "="
    // instead, so there the name is joined to the option.
    state.apps.before[1] = "fake-app --x ";
    state.apps.alternative[1] = "fake-app --none \"two words\"";
    state.apps.before[2] = "tool --in=";
    state.apps.after[2] = " --out \"a b\"";
    return state;
}

} // namespace

TEST(CustomAppRun, SimpleApplicationsGetTheFileAsTheirOneArgument) {
    const CustomApps apps = Apps().apps;
    tools::AppLaunch launch = tools::PlanCustomApp(apps, 1, "/d/my file.txt", 0);
    EXPECT_EQ(launch.kind, Kind::Program);
    EXPECT_EQ(launch.arguments, (Args{"/opt/tools/viewer", "/d/my file.txt"}));
    // The leading "-" would be read as an option, so "./" goes in front. An absolute path needs no
    // such help.
    launch = tools::PlanCustomApp(apps, 3, "-rf", 0); // a name is never an option
    EXPECT_EQ(launch.arguments, (Args{"gimp", "./-rf"}));
    // Without a file there is no second argument at all, not an empty one.
    launch = tools::PlanCustomApp(apps, 3, "", 0);
    EXPECT_EQ(launch.kind, Kind::Program);
    EXPECT_EQ(launch.arguments, (Args{"gimp"}));
}

TEST(CustomAppRun, AWebAddressGetsTheEncodedFileName) {
    const CustomApps apps = Apps().apps;
    // Only the last part of the path goes into the address. The "&" becomes %26, as it would
    // otherwise start a new parameter.
    tools::AppLaunch launch = tools::PlanCustomApp(apps, 2, "/d/reports/report&1.pdf", 0);
    EXPECT_EQ(launch.kind, Kind::Opener);
    EXPECT_EQ(launch.arguments, (Args{"https://search.example/?q=report%261.pdf"}));
    // A space turns into "+", while "#", "%" and ";" become %23, %25 and %3B.
    launch = tools::PlanCustomApp(apps, 2, "/d/a#b%c;d e.txt", 0);
    EXPECT_EQ(launch.arguments, (Args{"https://search.example/?q=a%23b%25c%3Bd+e.txt"}));
    launch = tools::PlanCustomAppWithoutFile(apps, 2, 0);
    EXPECT_EQ(launch.kind, Kind::Opener);
    EXPECT_EQ(launch.arguments, (Args{"https://search.example/?q="}));
}

TEST(CustomAppRun, RefusalsAndEmptyApplications) {
    const CustomApps apps = Apps().apps;
    // The length 10 is passed because a string built from the bare literal would end at the NUL:
    // four characters, the NUL and five more. The expected text is split before "b" since that
    // letter would be read as another hex digit.
    const struct {
        int app;
        std::string file;
        Kind kind;
        const char* refused;
    } cases[] = {
        // A name no argument can carry, shown with its NUL made visible.
        {1, std::string("/d/a\0b.txt", 10), Kind::BadName,
         "/d/a\xE2\x90\x80"
         "b.txt"},
        {4, "/d/a.txt", Kind::UnsafeLine, "viewer | rm -rf ~"},
        {5, "/d/a.txt", Kind::Nothing, ""}, // never set up
        {0, "/d/a.txt", Kind::Nothing, ""}, // no such application
        {17, "/d/a.txt", Kind::Nothing, ""},
    };
    for (const auto& c : cases) {
        // With the setting that refuses shell operators.
        const tools::AppLaunch launch = tools::PlanCustomApp(apps, c.app, c.file, 1);
        EXPECT_EQ(launch.kind, c.kind) << c.app;
        EXPECT_EQ(launch.refused, c.refused) << c.app;
    }
    // A name holding "*" or "?" is a file's own name and reaches the application whole.
    const tools::AppLaunch launch = tools::PlanCustomApp(apps, 1, "/d/a*?.txt", 1);
    // The refusing setting is on here too, but it looks at the command and not at the file name.
    EXPECT_EQ(launch.kind, Kind::Program);
    EXPECT_EQ(launch.arguments, (Args{"/opt/tools/viewer", "/d/a*?.txt"}));
}

TEST(CustomAppRun, AdvancedLinesAreSplitAndTheNameStaysOneArgument) {
    const CustomApps apps = Apps().apps;
    tools::AppLaunch launch = tools::PlanAdvancedApp(apps, 1, "/d/$(touch pwned).txt", 0);
    EXPECT_EQ(launch.kind, Kind::Program);
    // The line is split into arguments without a shell, so $(...) in a name stays plain text.
    EXPECT_EQ(launch.arguments, (Args{"fake-app", "--x", "/d/$(touch pwned).txt"}));
    launch = tools::PlanAdvancedApp(apps, 1, "/d/`id` and; more.txt", 0);
    EXPECT_EQ(launch.arguments, (Args{"fake-app", "--x", "/d/`id` and; more.txt"}));
    launch = tools::PlanAdvancedApp(apps, 2, "/d/in put.txt", 0);
    // The spaces in the name do not split it, whereas those in the configured line do. The quotes
    // around "a b" hold it together and are then dropped.
    EXPECT_EQ(launch.arguments, (Args{"tool", "--in=/d/in put.txt", "--out", "a b"}));
    // With no file the alternative replaces the whole line, before and after included. The second
    // entry has none, so nothing is launched.
    launch = tools::PlanAdvancedApp(apps, 1, "", 0); // the alternative command
    EXPECT_EQ(launch.arguments, (Args{"fake-app", "--none", "two words"}));
    EXPECT_EQ(tools::PlanAdvancedApp(apps, 2, "", 0).kind, Kind::Nothing); // none set
}

TEST(CustomAppRun, AdvancedRefusals) {
    const CustomApps apps = Apps().apps;
    // A name holding double quotes or a line break is one exact argument like any other.
    tools::AppLaunch launch = tools::PlanAdvancedApp(apps, 1, "/d/say \"hi\".txt", 0);
    EXPECT_EQ(launch.kind, Kind::Program);
    EXPECT_EQ(launch.arguments, (Args{"fake-app", "--x", "/d/say \"hi\".txt"}));
    // Neither the line break nor the quotes in the name may end the argument it is joined to.
    launch = tools::PlanAdvancedApp(apps, 2, "/d/two\nlines \"q\"", 0);
    EXPECT_EQ(launch.arguments, (Args{"tool", "--in=/d/two\nlines \"q\"", "--out", "a b"}));
    launch = tools::PlanAdvancedApp(apps, 1, "/d/a?.txt", 0);
    EXPECT_EQ(launch.kind, Kind::Program);
    EXPECT_EQ(launch.arguments, (Args{"fake-app", "--x", "/d/a?.txt"}));
    launch = tools::PlanAdvancedApp(apps, 1, std::string("/d/a\0b.txt", 10), 0);
    EXPECT_EQ(launch.kind, Kind::BadName);
    // A refused name leaves no arguments behind that a caller could start by mistake.
    EXPECT_TRUE(launch.arguments.empty());
    EXPECT_EQ(tools::PlanAdvancedApp(apps, 9, "/d/a.txt", 0).kind, Kind::Nothing);
}

TEST(CustomAppRun, CaptionsAndVisibility) {
    CustomAppsState state = Apps();
    // Without a caption of its own, an application is shown by the last part of its command's
    // path.
    EXPECT_EQ(tools::CustomAppCaption(state, 1), "viewer");
    EXPECT_EQ(tools::CustomAppCaption(state, 3), "gimp");
    // A caption entered in the grid wins over the name taken from the command. The second index is
    // the application's number.
    state.StringGridCustEdit.Cell(1, 3) = "Pictures";
    EXPECT_EQ(tools::CustomAppCaption(state, 3), "Pictures");
    EXPECT_TRUE(tools::CustomAppVisible(state, 1));
    EXPECT_FALSE(tools::CustomAppVisible(state, 5));
    // "%f" marks the place where the file name will go.
    EXPECT_EQ(tools::AdvancedAppCaption(state, 1), "fake-app --x \"%f\"");
    EXPECT_TRUE(tools::AdvancedAppVisible(state, 2));
    state.apps.before[3].clear();
    // Visibility depends on the "before" part, which is empty here. The check for any visible
    // entry still succeeds because entries 1 and 2 have one.
    state.apps.alternative[3] = "only-alternative";
    EXPECT_FALSE(tools::AdvancedAppVisible(state, 3)); // an alternative alone stays hidden
    EXPECT_TRUE(tools::AnyAdvancedAppVisible(state));
    CustomAppsState none;
    none.apps.alternative[1] = "x";
    EXPECT_FALSE(tools::AnyAdvancedAppVisible(none));
}

} // namespace custom_app_run_tests
