/*
 * Holds the table behind the ZIP name encoding menus and finds the item that stands for the
 * current option. CodePageItemToTick walks the table with CodePageItemMatches and returns the
 * first match, so menus and option agree as long as both go through this table.
 */
#include "options/CodePages.h"

const std::vector<CodePageItem>& CodePageItems() {
    // A static table, so references to it and the names in it stay valid for the whole run.
    static const std::vector<CodePageItem> items = {
        {"zenclocalutf8", 246, "", 0, ""},
        {"zencutf8", 244, "", 1, ""},
        {"zenclocal", 243, "", 2, ""},
        {"zenc1252", 0, "1252 Western", 3, "1252"},
        {"zenc65001", 0, "65001 UTF-8", 3, "65001"},
        {"zenc437", 0, "437 IBM PC", 3, "437"},
        {"zenc850", 0, "850 DOS Latin", 3, "850"},
        {"zenc852", 0, "852 DOS Latin II", 3, "852"},
        {"zenc858", 0, "858 DOS Euro", 3, "858"},
        {"zenc866", 0, "866 DOS Russian", 3, "866"},
        {"zenc874", 0, "874 Thai", 3, "874"},
        {"zenc932", 0, "932 Japanese", 3, "932"},
        {"zenc936", 0, "936 Chinese Simplified", 3, "936"},
        {"zenc949", 0, "949 Korean", 3, "949"},
        {"zenc950", 0, "950 Chinese Traditional", 3, "950"},
        {"zenc1250", 0, "1250 Central Europe", 3, "1250"},
        {"zenc1251", 0, "1251 Cyrillic", 3, "1251"},
        {"zenc1253", 0, "1253 Greek", 3, "1253"},
        {"zenc1254", 0, "1254 Turkish", 3, "1254"},
        {"zenc1255", 0, "1255 Hebrew", 3, "1255"},
        {"zenc1256", 0, "1256 Arabic", 3, "1256"},
        {"zenc1257", 0, "1257 Baltic", 3, "1257"},
        {"zenc1258", 0, "1258 Vietnamese", 3, "1258"},
        {"zenc20866", 0, "20866 Russian", 3, "20866"},
        {"zenc21866", 0, "21866 Ukrainian", 3, "21866"},
        // The settings page takes any other code page.
        {"zencmore", 722, "...", -1, ""},
    };
    return items;
}

bool CodePageItemMatches(const CodePageItem& item, int choice, const std::string& customCodePage) {
    if (item.choice != choice) return false;
    // Choice 3 is shared by the items with a code page, so the number decides, compared as text:
    // "932" ticks zenc932, while "0932" ticks nothing.
    return choice != 3 || customCodePage == item.number;
}

std::string CodePageItemToTick(int choice, const std::string& customCodePage) {
    for (const CodePageItem& item : CodePageItems())
        if (CodePageItemMatches(item, choice, customCodePage)) return item.name;
    return "";
}
