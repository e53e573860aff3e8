/*
 * Builds the browser's text set by laying the running language's texts over the English defaults.
 * A default-constructed BrowserTexts supplies the defaults, a table pairs its fields with language
 * text numbers, and one loop copies the non-empty texts across. The result holds its own strings,
 * so after a change of language the function has to be called again.
 */
#include "browser/BrowserTexts.h"

#include "i18n/LanguageTexts.h"

namespace browser {

BrowserTexts BrowserTextsFrom(const LanguageState& language) {
    BrowserTexts texts;
    // The entries point into the local texts object, so writing through them fills the value
    // returned below. A new text needs both a field with a default and a row here; without the row
    // it stays English in every language.
    const struct {
        std::string* text;
        int number;
    } table[] = {
        {&texts.folder, 770},
        {&texts.dirs, 897},
        {&texts.files, 961},
        {&texts.free, 975},
        {&texts.browsing, 844},
        {&texts.flatView, 967},
        {&texts.found, 973},
        {&texts.searching, 1177},
        {&texts.pleaseWait, 1134},
        {&texts.sorting, 1204},
        {&texts.recursiveSearch, 1171},
        {&texts.selected, 636},
        {&texts.flatShowAll, 966},
        {&texts.encrypted, 913},
        {&texts.locked, 272},
        {&texts.noMatch, 1073},
        {&texts.noMatchHelp, 667},
        {&texts.computerRoot, 1060},
        {&texts.totalMemory, 742},
        {&texts.stop, 524},
        {&texts.search, 1173},
        {&texts.displayingArchiveContent, 134},
        {&texts.floppyDisk, 968},
        {&texts.removableUnit, 1148},
        {&texts.localDisk, 1044},
        {&texts.networkDrive, 1064},
        {&texts.opticalDrive, 1098},
        {&texts.ramDisk, 1141},
        {&texts.unknownDriveType, 1253},
        {&texts.on, 1084},
        {&texts.units, 1252},
        {&texts.freeSpaceDestination, 102},
        {&texts.freeSpaceWorkPath, 103},
        {&texts.continueAnyway, 100},
        {&texts.archive, 818},
        {&texts.displayedItems, 904},
        {&texts.clipboard, 677},
        {&texts.cut, 888},
        {&texts.copy, 872},
        {&texts.canBeEdited, 105},
        {&texts.canBeEditedForced, 106},
        {&texts.cannotBeEdited, 107},
        {&texts.name, 1062},
        {&texts.type, 1247},
        {&texts.size, 1193},
        {&texts.info, 1001},
        {&texts.packed, 1106},
        {&texts.freeColumn, 974},
        {&texts.modified, 194},
        {&texts.fileSystem, 963},
        {&texts.created, 192},
        {&texts.accessed, 191},
        {&texts.method, 1053},
        {&texts.comment, 266},
        {&texts.attributes, 829},
        {&texts.checksum, 854},
        {&texts.fullName, 976},
    };
    for (const auto& entry : table) {
        const std::string& text = language.Text(entry.number);
        // Skipping empty texts keeps the default: if number 975 is empty, texts.free remains
        // "free" instead of leaving a gap in the composed line.
        if (!text.empty()) *entry.text = text;
    }
    return texts;
}

} // namespace browser
