#include "create/PageNaming.h"

#include "options/FormatChoice.h"
#include "options/JobListOps.h"
#include "util/FileNameRules.h"

namespace create {

namespace {

std::string FileOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

void SetDefaultArchiveName(OptionsContext& context, const std::string& desktopFolder,
                           bool useDefaultAddPath, const std::string& defaultAddPath) {
    OptionControls& c = context.controls();
    std::string name;
    DefaultArchiveName(context, name, c.ItemText("cbType"), 1);
    const JobList* list = context.jobLists ? &context.jobLists->add : nullptr;
    std::string folder = list && !list->Empty() ? FolderOf(list->Row(0).path) : desktopFolder;
    AddTrailingBackslash(folder);
    name = folder + FileOf(name);
    std::string outFolder = useDefaultAddPath && !defaultAddPath.empty() ? defaultAddPath : folder;
    AddTrailingBackslash(outFolder);
    c.SetText("EditAddFilepath", outFolder);
    c.SetText("EditAddFilename", FileOf(name));
    c.SetText("EditAddName", outFolder + ComposeArchiveName(context, FileOf(name)));
}

void NameSeparateArchive(OptionsContext& context, int row) {
    OptionControls& c = context.controls();
    std::string name;
    DefaultArchiveName(context, name, c.ItemText("cbType"), row);
    if (c.Checked("CheckBoxConvert") && name.size() > 2 &&
        name.compare(name.size() - 2, 2, "/*") == 0)
        name.resize(name.size() - 2);
    c.SetText("EditAddFilename", FileOf(name));
    c.SetText("EditAddName",
              c.Text("EditAddFilepath") + ComposeArchiveName(context, c.Text("EditAddFilename")));
}

} // namespace create
