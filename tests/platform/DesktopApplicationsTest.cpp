// The desktop's applications for a file type, from .desktop files and mimeapps.list files in
// scratch XDG folders, and how an entry's Exec line becomes an argument list.
#include "platform/DesktopApplications.h"

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace desktop_applications_tests {

using platform::DesktopExecArguments;
using testing_support::ScopedVariable;
using testing_support::TempFolder;

namespace {

using Arguments = std::vector<std::string>;

// An Exec line and the arguments it must give; an empty list stands for a line that is refused.
struct ExecCase {
    const char* exec;
    Arguments expected;
};

} // namespace

TEST(DesktopApplications, ExecLinesBecomeArgumentListsWithTheFileAsOneArgument) {
    // The path holds blanks, quotes and a $( ) that a shell would act on. It must arrive unchanged
    // as one argument.
    const std::string file = "/data/a $(touch x) 'b'.txt";
    // The codes %f, %F, %u and %U stand for the file, and "plain", which has none, gets it
    // appended. %c becomes the name "Editor", %% one percent sign, and %i and %k vanish. Inside
    // double quotes a backslash before a quote or a dollar sign is removed. Refused are a second
    // file code, an open quote, the unknown %z, and lines such as "%i" that leave no program to
    // run.
    const ExecCase cases[] = {
        {"gedit %U", {"gedit", file}},
        {"viewer --new-window %f", {"viewer", "--new-window", file}},
        {"plain", {"plain", file}},
        {"tool --file=%f", {"tool", "--file=" + file}},
        {"app %i %c %k %F", {"app", "Editor", file}},
        {"app 100%% %f", {"app", "100%", file}},
        {"\"/opt/My App/run\" \"two words\" \"\" %u", {"/opt/My App/run", "two words", "", file}},
        {"app \"say \\\"hi\\\" \\$HOME\" %f", {"app", "say \"hi\" $HOME", file}},
        // Refused: a field code inside quotes could become part of a script's text.
        {"sh -c \"echo %f\"", {}},
        {"app %f %F", {}},
        {"app \"open", {}},
        {"app %z", {}},
        {"", {}},
        {"%i", {}},
    };
    for (const ExecCase& c : cases)
        EXPECT_EQ(DesktopExecArguments(c.exec, "Editor", file), c.expected) << c.exec;
}

TEST(DesktopApplications, TheUsersDefaultComesFirstAndRemovedOrHiddenEntriesNever) {
    TempFolder temp;
    // The home folder and the XDG folders all point into the scratch folder, so the applications
    // and defaults of the machine running the test cannot change the lists.
    ScopedVariable home("HOME", temp.path() + "home");
    ScopedVariable dataHome("XDG_DATA_HOME", temp.path() + "data-home");
    // The type database of the system stays in reach; its applications do not.
    std::filesystem::create_directories(temp.path() + "types");
    // Only the mime folder is linked in. The lookup of text/x-csrc below depends on it, because
    // the relation to text/plain is recorded there and not in any entry written here.
    std::filesystem::create_symlink("/usr/share/mime", temp.path() + "types/mime");
    ScopedVariable dataDirs("XDG_DATA_DIRS", temp.path() + "data-system:" + temp.path() + "types");
    ScopedVariable configHome("XDG_CONFIG_HOME", temp.path() + "config");
    ScopedVariable configDirs("XDG_CONFIG_DIRS", temp.path() + "config-system");
    // Builds an entry whose MimeType list is followed by the lines in more. The expected lists
    // below hold the plain Name, so the Name[de] line must not replace it.
    auto entry = [](const std::string& name, const std::string& types,
                    const std::string& more = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name +
               "\nName[de]=Lokal\nExec=" + name + " %f\nMimeType=" + types + "\n" + more;
    };
    temp.Write("data-system/applications/alpha.desktop", entry("Alpha", "text/plain;"));
    temp.Write("data-system/applications/beta.desktop", entry("Beta", "text/plain;image/png;"));
    temp.Write("data-system/applications/gamma.desktop",
               entry("Gamma", "image/png;", "Terminal=true\n"));
    temp.Write("data-system/applications/hidden.desktop",
               entry("Hidden", "text/plain;", "Hidden=true\n"));
    // Nothing in this entry keeps it out; only the Removed Associations group in mimeapps.list
    // does.
    temp.Write("data-system/applications/gone.desktop", entry("Gone", "text/plain;"));
    // TryExec names a program that does not exist, which marks the application as not installed.
    temp.Write("data-system/applications/missing.desktop",
               entry("Missing", "text/plain;", "TryExec=no-such-program-here\n"));
    temp.Write("data-system/applications/link.desktop",
               "[Desktop Entry]\nType=Link\nName=Link\nExec=x\nMimeType=text/plain;\n");
    // The user's own copy of alpha replaces the system's; a sub-folder makes the id kde-delta.
    temp.Write("data-home/applications/alpha.desktop", entry("Alpha Mine", "text/plain;"));
    // This entry declares only text/x-csrc, so it can appear for image/png only through the Added
    // Associations group below.
    temp.Write("data-home/applications/kde/delta.desktop", entry("Delta", "text/x-csrc;"));
    temp.Write("config/mimeapps.list", "[Default Applications]\ntext/plain=beta.desktop;\n"
                                       "[Removed Associations]\ntext/plain=gone.desktop;\n"
                                       "[Added Associations]\nimage/png=kde-delta.desktop;\n");

    auto names = [](const std::string& type) {
        std::vector<std::string> list;
        for (const auto& application : platform::ApplicationsForMimeType(type))
            list.push_back(application.name);
        return list;
    };
    // Beta leads as the set default although alpha is the earlier name. Gone, Hidden, Missing and
    // the entry of type Link are left out, and alpha appears once, in the user's copy.
    EXPECT_EQ(names("text/plain"), (Arguments{"Beta", "Alpha Mine"}));
    // A C source is a kind of plain text: its own application, then those of plain text.
    EXPECT_EQ(names("text/x-csrc"), (Arguments{"Beta", "Alpha Mine", "Delta"}));
    // No default is set for image/png: the added association comes first, then the entries that
    // declare the type themselves.
    EXPECT_EQ(names("image/png"), (Arguments{"Delta", "Beta", "Gamma"}));
    EXPECT_TRUE(names("application/x-nothing-knows-this").empty());

    const auto applications = platform::ApplicationsForMimeType("text/plain");
    ASSERT_FALSE(applications.empty());
    EXPECT_EQ(applications.front().id, "beta.desktop");
    // The Exec line is returned raw with its field code; DesktopExecArguments is what turns such a
    // line into arguments.
    EXPECT_EQ(applications.front().exec, "Beta %f");
    EXPECT_FALSE(applications.front().terminal);
    // The last entry for image/png is Gamma, the one written with Terminal=true.
    EXPECT_TRUE(platform::ApplicationsForMimeType("image/png").back().terminal);
}

TEST(DesktopApplications, MimeTypeOfAFileByNameAndContent) {
    TempFolder temp;
    EXPECT_EQ(platform::MimeTypeOfFile(temp.Write("notes.txt", "hello")), "text/plain");
    // Without an extension the name tells nothing, so the type has to come from the first bytes.
    EXPECT_EQ(platform::MimeTypeOfFile(temp.Write("noname", "%PDF-1.4\n")), "application/pdf");
}

} // namespace desktop_applications_tests
