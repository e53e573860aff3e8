#include "options/CodePages.h"

const std::vector<CodePageItem>& CodePageItems() {
    static const std::vector<CodePageItem> items = {
        {"localutf8", "", 0, ""},
        {"utf8", "", 1, ""},
        {"local", "", 2, ""},
        {"1252", "1252 Western", 3, "1252"},
        {"65001", "65001 UTF-8", 3, "65001"},
        {"437", "437 IBM PC", 3, "437"},
        {"850", "850 DOS Latin", 3, "850"},
        {"852", "852 DOS Latin II", 3, "852"},
        {"858", "858 DOS Euro", 3, "858"},
        {"866", "866 DOS Russian", 3, "866"},
        {"874", "874 Thai", 3, "874"},
        {"932", "932 Japanese", 3, "932"},
        {"936", "936 Chinese Simplified", 3, "936"},
        {"949", "949 Korean", 3, "949"},
        {"950", "950 Chinese Traditional", 3, "950"},
        {"1250", "1250 Central Europe", 3, "1250"},
        {"1251", "1251 Cyrillic", 3, "1251"},
        {"1253", "1253 Greek", 3, "1253"},
        {"1254", "1254 Turkish", 3, "1254"},
        {"1255", "1255 Hebrew", 3, "1255"},
        {"1256", "1256 Arabic", 3, "1256"},
        {"1257", "1257 Baltic", 3, "1257"},
        {"1258", "1258 Vietnamese", 3, "1258"},
        {"20866", "20866 Russian", 3, "20866"},
        {"21866", "21866 Ukrainian", 3, "21866"},
    };
    return items;
}

std::string CodePageItemToTick(int choice, const std::string& customCodePage) {
    for (const CodePageItem& item : CodePageItems()) {
        if (item.choice != choice) continue;
        if (choice != 3 || customCodePage == item.number) return item.suffix;
    }
    return "";
}
