/*
 * Fills the archive page's three output name fields from the input list, composing the full name
 * from an output folder and a bare file name.
 */
#include "create/PageNaming.h"

#include "options/FormatChoice.h"
#include "options/JobListOps.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

namespace create {

void SetDefaultArchiveName(OptionsContext& context, const std::string& desktopFolder,
                           bool useDefaultAddPath, const std::string& defaultAddPath) {
    OptionControls& c = context.controls();
    std::string name;
    DefaultArchiveName(context, name, c.ItemText("cbType"), 1);
    const JobList* list = context.jobLists ? &context.jobLists->add : nullptr;
    // A missing job list counts as an empty one, so both fall back to the desktop folder.
    std::string folder =
        list && !list->Empty() ? PathBeforeDelimiter(list->Row(0).path) : desktopFolder;
    AddTrailingBackslash(folder);
    name = folder + NameAfterDelimiter(name);
    // A checked default with an empty path still falls back to the input's folder.
    std::string outFolder = useDefaultAddPath && !defaultAddPath.empty() ? defaultAddPath : folder;
    AddTrailingBackslash(outFolder);
    c.SetText("EditAddFilepath", outFolder);
    c.SetText("EditAddFilename", NameAfterDelimiter(name));
    c.SetText("EditAddName", outFolder + ComposeArchiveName(context, NameAfterDelimiter(name)));
}

void NameSeparateArchive(OptionsContext& context, int row) {
    OptionControls& c = context.controls();
    std::string name;
    DefaultArchiveName(context, name, c.ItemText("cbType"), row);
    if (c.Checked("CheckBoxConvert") && name.size() > 2 &&
        name.compare(name.size() - 2, 2, "/*") == 0)
        name.resize(name.size() - 2);
    c.SetText("EditAddFilename", NameAfterDelimiter(name));
    // Reads back the file name just set, so that must come first; the folder is joined with no
    // separator added and must already end in one.
    c.SetText("EditAddName",
              c.Text("EditAddFilepath") + ComposeArchiveName(context, c.Text("EditAddFilename")));
}

} // namespace create
