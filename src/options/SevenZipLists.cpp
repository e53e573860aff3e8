/*
 * Fills and selects the 7z option controls for an archive format, method and level, and works out
 * what the installed 7z can run. FillSevenZipOptions is the way in: it settles on a usable method,
 * returns if nothing changed, resets the shared controls, lets one filler per format do its part
 * and then applies the stored choices. The fillers draw on two static tables, one with the lists
 * of each method and one with the defaults per level, joined by a text key. Runnability comes from
 * the codec list in OptionsState; ParseSevenZipCodecs extracts such a list from program output,
 * and the cache functions keep one in a file tied to the identity of the executable.
 */
#include "options/SevenZipLists.h"

#include "config/SettingsValidation.h"
#include "options/FormatTexts.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace format_text;
using Items = std::vector<std::string>;

// Appends to the captions given in front: sizes 1 and 2 with front "256 KB" give "256 KB", "1 MB",
// "2 MB". The wording matters, since level defaults are found by comparing captions.
Items Megabytes(std::initializer_list<int> sizes, Items front = {}) {
    for (int size : sizes)
        front.push_back(std::to_string(size) + " MB");
    return front;
}

// Both ends are included, so 2 to 16 gives 15 items; from above to gives an empty list.
Items Numbers(int from, int to) {
    Items items;
    for (int n = from; n <= to; ++n)
        items.push_back(std::to_string(n));
    return items;
}

Items Join(Items front, const Items& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// Settings hold positions in the lists built from these sizes, not the sizes. Inserting a value in
// the middle would make a saved index select another size.
const std::initializer_list<int> kLzmaSizes = {1,   2,   3,   4,    6,    8,    12,   16,
                                               24,  32,  48,  64,   96,   128,  192,  256,
                                               384, 512, 768, 1024, 1536, 2048, 3072, 4096};
const std::initializer_list<int> kUpTo1536 = {1,  2,  3,   4,   6,   8,   12,  16,  24,   32,  48,
                                              64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536};

// Initialised in the order written, so the size lists have to stay above it. The leading item
// shifts the rest by one: "32 MB" is the tenth size and has index 10.
const Items kLzmaDictionary = Megabytes(kLzmaSizes, {"256 KB"});
const Items kFlzma2Dictionary = Megabytes(kUpTo1536, {"64 KB"});
const Items kPpmdMemory7z = Megabytes(kUpTo1536);
const Items kPpmdMemoryZip = Megabytes({1, 2, 4, 8, 16, 32, 64, 128, 256});
const Items kBzip2Block = {"100 KB", "200 KB", "300 KB", "400 KB", "500 KB",
                           "600 KB", "700 KB", "800 KB", "900 KB"};
const Items kDeflateDictionary = {"32 KB"};
const Items kDeflate64Dictionary = {"64 KB"};
// The sizes shared by three methods; each appends its own maximum as item 11.
const Items kWordBase = {"8", "12", "16", "24", "32", "48", "64", "96", "128", "192", "256"};
const Items kLzmaWord = Join(kWordBase, {"273"});
const Items kDeflateWord = Join(kWordBase, {"258"});
const Items kDeflate64Word = Join(kWordBase, {"257"});
const Items kPpmdOrder7z = {"2",  "3",  "4",  "5",  "6",  "7",  "8", "10",
                            "12", "14", "16", "20", "24", "28", "32"};
const Items kPpmdOrderZip = Numbers(2, 16);
const Items kBzip2Passes = Numbers(1, 10);
const Items kDeflatePasses = Numbers(1, 15);
// Shared by the rows for a list their method does not have; FillList turns it into an emptied,
// disabled control.
const Items kNone = {};

// One row of the method table: the lists a method offers and whether it runs multithreaded.
// An empty list is emptied and disabled.
struct MethodRow {
    const char* format;
    const char* method;
    bool threads;
    // The three lists are references to the constants above, so methods can share one. A temporary
    // list written into a row would be gone by the time the row is used.
    const Items& dictionary;
    const Items& word;
    const Items& passes;
    // Looked up in LevelDefaultTable, apart from "BZip2" in a 7z row, which ApplyLevelDefaults
    // replaces with "7z BZip2".
    const char* defaults; // the key of its level defaults
};

// The key is format and method together: "LZMA2" appears under both 7z and xz with different
// defaults, and "PPMd" under 7z and zip with different lists and threading. Several rows share a
// defaults key, such as XZ in zip, which uses that of "zip LZMA".
const std::vector<MethodRow>& MethodRows() {
    static const std::vector<MethodRow> rows = {
        {"7z", "LZMA", true, kLzmaDictionary, kLzmaWord, kNone, "7z LZMA"},
        {"7z", "LZMA2", true, kLzmaDictionary, kLzmaWord, kNone, "7z LZMA2"},
        {"7z", "PPMd", false, kPpmdMemory7z, kPpmdOrder7z, kNone, "7z PPMd"},
        {"7z", "BZip2", true, kBzip2Block, kNone, kBzip2Passes, "BZip2"},
        {"7z", "Brotli", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "FLZMA2", true, kFlzma2Dictionary, kLzmaWord, kNone, "7z FLZMA2"},
        {"7z", "Lizard_fastLZ4", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "Lizard_LIZv1", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "Lizard_fastLZ4+Huffman", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "Lizard_LIZv1+Huffman", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "LZ4", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "LZ5", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "Zstd", true, kNone, kNone, kNone, "7z fast"},
        {"7z", "Deflate", true, kDeflateDictionary, kDeflateWord, kDeflatePasses, "7z Deflate"},
        {"7z", "Deflate64", true, kDeflate64Dictionary, kDeflate64Word, kDeflatePasses,
         "7z Deflate64"},
        {"xz", "LZMA2", true, kLzmaDictionary, kLzmaWord, kNone, "xz LZMA2"},
        {"zip", "Deflate", true, kDeflateDictionary, kDeflateWord, kDeflatePasses, "zip Deflate"},
        {"zip", "Deflate64", true, kDeflate64Dictionary, kDeflate64Word, kDeflatePasses,
         "zip Deflate64"},
        {"zip", "BZip2", true, kBzip2Block, kNone, kBzip2Passes, "BZip2"},
        {"zip", "LZMA", true, kLzmaDictionary, kLzmaWord, kNone, "zip LZMA"},
        {"zip", "PPMd", true, kPpmdMemoryZip, kPpmdOrderZip, kNone, "zip PPMd"},
        {"zip", "XZ", true, kLzmaDictionary, kLzmaWord, kNone, "zip LZMA"},
        {"bz2", "BZip2", true, kBzip2Block, kNone, kBzip2Passes, "BZip2"},
        {"gz", "Deflate", true, kDeflateDictionary, kDeflateWord, kDeflatePasses, "gz"},
    };
    return rows;
}

// Level defaults: dictionary, word, passes and solid block per level Fastest..Ultra; "" where the
// method has no such list or the format leaves the solid list at "Non-solid".
struct LevelDefault {
    const char* dictionary;
    const char* word;
    const char* passes;
    const char* solid;
};
struct LevelDefaults {
    const char* key;
    // Indexed by the position of the level in FiveLevels, so the rows of the table have to run
    // from Fastest to Ultra.
    LevelDefault levels[5];
};

// Captions must be spelled exactly as in the lists of the matching MethodRow, since they are
// selected by text. A new dictionary default such as "5 MB" would also need that item in the list.
const std::vector<LevelDefaults>& LevelDefaultTable() {
    static const std::vector<LevelDefaults> table = {
        {"7z LZMA",
         {{"256 KB", "32", "", "32 MB"},
          {"4 MB", "32", "", "512 MB"},
          {"32 MB", "32", "", "2 GB"},
          {"128 MB", "64", "", "4 GB"},
          {"256 MB", "64", "", "4 GB"}}},
        {"7z LZMA2",
         {{"256 KB", "32", "", "64 MB"},
          {"4 MB", "32", "", "1 GB"},
          {"32 MB", "32", "", "8 GB"},
          {"128 MB", "64", "", "16 GB"},
          {"256 MB", "64", "", "16 GB"}}},
        {"7z PPMd",
         {{"1 MB", "4", "", "128 MB"},
          {"4 MB", "4", "", "512 MB"},
          {"16 MB", "6", "", "2 GB"},
          {"64 MB", "16", "", "4 GB"},
          {"256 MB", "32", "", "4 GB"}}},
        {"7z BZip2",
         {{"100 KB", "", "1", "8 MB"},
          {"500 KB", "", "1", "32 MB"},
          {"900 KB", "", "1", "64 MB"},
          {"900 KB", "", "2", "64 MB"},
          {"900 KB", "", "7", "64 MB"}}},
        {"7z fast",
         {{"", "", "", "8 MB"},
          {"", "", "", "128 MB"},
          {"", "", "", "2 GB"},
          {"", "", "", "4 GB"},
          {"", "", "", "4 GB"}}},
        {"7z FLZMA2",
         {{"64 KB", "32", "", "8 MB"},
          {"1 MB", "32", "", "128 MB"},
          {"16 MB", "32", "", "2 GB"},
          {"32 MB", "64", "", "4 GB"},
          {"64 MB", "64", "", "4 GB"}}},
        {"7z Deflate",
         {{"32 KB", "32", "1", "8 MB"},
          {"32 KB", "32", "1", "128 MB"},
          {"32 KB", "32", "1", "2 GB"},
          {"32 KB", "64", "3", "4 GB"},
          {"32 KB", "128", "10", "4 GB"}}},
        {"7z Deflate64",
         {{"64 KB", "32", "1", "8 MB"},
          {"64 KB", "32", "1", "128 MB"},
          {"64 KB", "32", "1", "2 GB"},
          {"64 KB", "64", "3", "4 GB"},
          {"64 KB", "128", "10", "4 GB"}}},
        {"xz LZMA2",
         {{"256 KB", "32", "", "64 MB"},
          {"4 MB", "32", "", "1 GB"},
          {"16 MB", "32", "", "4 GB"},
          {"32 MB", "64", "", "8 GB"},
          {"64 MB", "64", "", "16 GB"}}},
        {"zip Deflate",
         {{"32 KB", "32", "1", ""},
          {"32 KB", "32", "1", ""},
          {"32 KB", "32", "1", ""},
          {"32 KB", "64", "3", ""},
          {"32 KB", "128", "10", ""}}},
        {"zip Deflate64",
         {{"64 KB", "32", "1", ""},
          {"64 KB", "32", "1", ""},
          {"64 KB", "32", "1", ""},
          {"64 KB", "64", "3", ""},
          {"64 KB", "128", "10", ""}}},
        {"BZip2",
         {{"100 KB", "", "1", ""},
          {"500 KB", "", "1", ""},
          {"900 KB", "", "1", ""},
          {"900 KB", "", "2", ""},
          {"900 KB", "", "7", ""}}},
        {"zip LZMA",
         {{"256 KB", "32", "", ""},
          {"4 MB", "32", "", ""},
          {"16 MB", "32", "", ""},
          {"32 MB", "64", "", ""},
          {"64 MB", "64", "", ""}}},
        {"zip PPMd",
         {{"1 MB", "4", "", ""},
          {"4 MB", "6", "", ""},
          {"16 MB", "8", "", ""},
          {"64 MB", "10", "", ""},
          {"128 MB", "12", "", ""}}},
        {"gz",
         {{"32 KB", "8", "1", ""},
          {"32 KB", "16", "1", ""},
          {"32 KB", "32", "1", ""},
          {"32 KB", "64", "3", ""},
          {"32 KB", "128", "10", ""}}},
    };
    return table;
}

// The pointer leads into a static table and stays valid until the program ends; an unknown key
// gives nullptr.
const LevelDefaults* FindDefaults(const std::string& key) {
    for (const LevelDefaults& entry : LevelDefaultTable())
        if (key == entry.key) return &entry;
    return nullptr;
}

// Matches format and method exactly, including case, and gives nullptr when the pair has no row.
const MethodRow* FindRow(const std::string& format, const std::string& method) {
    for (const MethodRow& row : MethodRows())
        if (format == row.format && method == row.method) return &row;
    return nullptr;
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper has undefined behaviour for negative
    // values, which bytes above 127 can be where char is signed.
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// The five level names Fastest..Ultra in the current language.
Items FiveLevels(const OptionsContext& context) {
    return {context.Text(kFastest), context.Text(kFast), context.Text(kNormal),
            context.Text(kMaximum), context.Text(kUltra)};
}

// Store goes in front, so each named level sits one place later than in FiveLevels. Callers that
// fill this list have to pass storeIsItemZero as true to RunMethodRow.
Items SixLevels(const OptionsContext& context) {
    Items levels = {context.Text(kStore)};
    const Items five = FiveLevels(context);
    levels.insert(levels.end(), five.begin(), five.end());
    return levels;
}

// The index of -1 drops any earlier selection, so without a matching default nothing is selected.
// A list without items is disabled as well.
void FillList(OptionControls& c, const char* name, const Items& items) {
    c.SetItems(name, items);
    c.SetIndex(name, -1);
    c.SetEnabled(name, !items.empty());
}

// An empty caption leaves the selection alone. A zip row has no solid default, for instance, so
// the solid list keeps the item 0 set by FillSevenZipOptions.
void SelectCaption(OptionControls& c, const char* name, const char* caption) {
    if (caption[0] != '\0') c.SetIndex(name, c.IndexOf(name, caption));
}

// The 7Z methods the installed 7z lacks are offered disabled, so that the stored indexes keep
// their meaning.
void MarkUnrunnableMethods(OptionsContext& context) {
    std::vector<int> disabled;
    const Items& methods = SevenZipFormatMethods();
    for (size_t i = 0; i < methods.size(); ++i)
        if (!SevenZipMethodRunnable(context.options, methods[i]))
            disabled.push_back(static_cast<int>(i));
    context.controls().SetDisabledItems("ComboBox7zMethod", disabled);
}

void FillCipherList(OptionsContext& context, bool zip) {
    auto& c = context.controls();
    c.SetVisible("Label7zEnc", true);
    c.SetVisible("Subtitle7zEncOpt", true);
    c.SetVisible("ComboBox7zalgo", true);
    const std::string standard = "[ 7z / p7zip " + context.Text(kStandardOptions) + " ]";
    if (zip) {
        c.SetItems("ComboBox7zalgo", {GetEncryptionMethodName(0), context.Text(kZipCrypto)});
        c.SetIndex("ComboBox7zalgo", context.settings.ZipCipher);
        // ZIP has its own two choices and its own setting. Leaving here also keeps the hint empty,
        // as FillSevenZipOptions cleared it before the filler ran.
        return;
    }
    Items ciphers;
    std::vector<int> disabled;
    // The kinds are added in order from 0, so a kind is also its item's position. That is why the
    // number can go straight into the disabled list and why the stored index names a cipher.
    for (int kind = 0; kind <= 5; ++kind) {
        ciphers.push_back(GetEncryptionMethodName(kind));
        if (!SevenZipCipherRunnable(context.options, kind)) disabled.push_back(kind);
    }
    c.SetItems("ComboBox7zalgo", ciphers);
    c.SetDisabledItems("ComboBox7zalgo", disabled);
    c.SetIndex("ComboBox7zalgo", context.settings.SevenZipCipher);
    c.SetHint("ComboBox7zalgo", standard + "\r\nAES256");
}

// The subtitle is not touched here, because FillSevenZipOptions has hidden it before any filler
// runs and FillCipherList is what shows it again.
void HideCipher(OptionControls& c) {
    c.SetVisible("Label7zEnc", false);
    c.SetVisible("ComboBox7zalgo", false);
}

// The level item and the defaults of the row for a level name; other names select nothing.
void ApplyLevelDefaults(OptionsContext& context, const MethodRow& row, const std::string& level,
                        bool storeIsItemZero) {
    auto& c = context.controls();
    const Items five = FiveLevels(context);
    auto found = std::find(five.begin(), five.end(), level);
    // Level names are compared in the current language. With an unknown one the lists are filled,
    // but RunMethodRow's fresh lists stay without a selection.
    if (found == five.end()) return;
    // Normal gives step 2: level item 3 in the 7Z and ZIP lists, where Store is item 0, but item 2
    // in the XZ list. For "7z LZMA" that step then selects "32 MB", word "32" and solid "2 GB".
    const int step = static_cast<int>(found - five.begin());
    c.SetIndex("ComboBox7zLevel", step + (storeIsItemZero ? 1 : 0));
    std::string key = row.defaults;
    // Only the 7z container has solid blocks for BZip2, so it needs defaults that carry sizes; zip
    // and bz2 share the entry where that column is empty.
    if (key == "BZip2" && std::string(row.format) == "7z") key = "7z BZip2";
    const LevelDefaults* defaults = FindDefaults(key);
    if (defaults == nullptr) return;
    const LevelDefault& chosen = defaults->levels[step];
    SelectCaption(c, "ComboBox7zDictionary", chosen.dictionary);
    SelectCaption(c, "ComboBox7zWord", chosen.word);
    SelectCaption(c, "ComboBox7zPasses", chosen.passes);
    SelectCaption(c, "ComboBox7zSolid", chosen.solid);
}

// Expects the method and level lists to be filled already, since it selects items in both. The
// defaults come last because FillList clears the selection of each list it fills.
void RunMethodRow(OptionsContext& context, const MethodRow& row, const std::string& level,
                  bool storeIsItemZero) {
    auto& c = context.controls();
    SwitchSevenZipThreads(context, row.threads ? "on" : "off");
    c.SetIndex("ComboBox7zMethod", c.IndexOf("ComboBox7zMethod", row.method));
    c.SetEnabled("ComboBox7zMethod", true);
    FillList(c, "ComboBox7zDictionary", row.dictionary);
    FillList(c, "ComboBox7zWord", row.word);
    FillList(c, "ComboBox7zPasses", row.passes);
    ApplyLevelDefaults(context, row, level, storeIsItemZero);
}

// "Store" for 7Z and ZIP: nothing to choose but the level.
bool ApplyStoreRule(OptionsContext& context, const std::string& level) {
    // The level is recognised by its translated text, so it has to come from the same language as
    // the context. A true result tells the filler to stop, as no method row applies.
    if (level != context.Text(kStore)) return false;
    auto& c = context.controls();
    SwitchSevenZipThreads(context, "off");
    // Item 0 is Store only in the six-level list, which both callers set before coming here.
    c.SetIndex("ComboBox7zLevel", 0);
    for (const char* name :
         {"ComboBox7zMethod", "ComboBox7zDictionary", "ComboBox7zWord", "ComboBox7zPasses"}) {
        c.SetItems(name, {});
        c.SetEnabled(name, false);
    }
    c.SetEnabled("ComboBox7zSolid", false);
    return true;
}

void FillSevenZip(OptionsContext& context, const std::string& method, const std::string& level) {
    auto& c = context.controls();
    c.SetEnabled("CheckBoxSolidExtension", true);
    c.SetEnabled("ComboBox7zSolid", true);
    c.SetItems("ComboBox7zMethod", SevenZipFormatMethods());
    // Has to follow SetItems, since the disabled entries are positions in the list just set.
    MarkUnrunnableMethods(context);
    c.SetHint("ComboBox7zMethod", "[ 7z / p7zip " + context.Text(kStandardOptions) +
                                      " ]\r\nLZMA\r\nLZMA2\r\nPPMd\r\nBZip2");
    c.SetItems("ComboBox7zLevel", SixLevels(context));
    FillCipherList(context, false);
    // Checked after the cipher list is filled, because encryption can still be chosen for stored
    // files.
    if (ApplyStoreRule(context, level)) return;
    if (const MethodRow* row = FindRow("7z", method)) RunMethodRow(context, *row, level, true);
}

void FillZip(OptionsContext& context, const std::string& method, const std::string& level) {
    auto& c = context.controls();
    c.SetItems("ComboBox7zMethod", ZipFormatMethods());
    c.SetItems("ComboBox7zLevel", SixLevels(context));
    FillCipherList(context, true);
    // The solid list is not enabled on this path, so it stays disabled as FillSevenZipOptions left
    // it.
    if (ApplyStoreRule(context, level)) return;
    if (const MethodRow* row = FindRow("zip", method)) RunMethodRow(context, *row, level, true);
}

void FillXz(OptionsContext& context, const std::string& method, const std::string& level) {
    auto& c = context.controls();
    c.SetEnabled("ComboBox7zSolid", true);
    c.SetItems("ComboBox7zMethod", {"LZMA2"});
    c.SetIndex("ComboBox7zMethod", 0);
    c.SetItems("ComboBox7zLevel", FiveLevels(context));
    HideCipher(c);
    // FindRow is dereferenced unchecked: the xz row in MethodRows must stay for this to hold.
    if (method == "LZMA2") RunMethodRow(context, *FindRow("xz", "LZMA2"), level, false);
}

void FillStoreOnly(OptionsContext& context) {
    auto& c = context.controls();
    SwitchSevenZipThreads(context, "off");
    // A single blank item gives the disabled boxes something to select, so index 0 is valid in the
    // loop below. The passes list is truly empty and is therefore left out of that loop.
    c.SetItems("ComboBox7zMethod", {""});
    c.SetItems("ComboBox7zLevel", {context.Text(kStore)});
    c.SetItems("ComboBox7zDictionary", {""});
    c.SetItems("ComboBox7zWord", {""});
    c.SetItems("ComboBox7zPasses", {});
    for (const char* name :
         {"ComboBox7zMethod", "ComboBox7zLevel", "ComboBox7zDictionary", "ComboBox7zWord"})
        c.SetIndex(name, 0);
    for (const char* name :
         {"ComboBox7zMethod", "ComboBox7zDictionary", "ComboBox7zWord", "ComboBox7zPasses"})
        c.SetEnabled(name, false);
    HideCipher(c);
}

// BZip2 and GZip: one method, whatever was passed.
void FillSingleMethod(OptionsContext& context, const char* format, const char* method,
                      const std::string& level) {
    auto& c = context.controls();
    c.SetItems("ComboBox7zMethod", {method});
    c.SetItems("ComboBox7zLevel", FiveLevels(context));
    HideCipher(c);
    // The format and method pair must exist in MethodRows, as the result is not tested for
    // nullptr. Both calls in FillSevenZipOptions name pairs that do.
    RunMethodRow(context, *FindRow(format, method), level, false);
}

// These controls do not depend on the method. They are set after the filler so that the stored
// values have the last word.
void SelectStoredChoices(OptionsContext& context) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    c.SetChecked("CheckBox7zOF", s.SevenZipOpenFiles == 1);
    c.SetChecked("CheckBoxsnoi", s.TarStoreOwnerIds == 1);
    c.SetChecked("CheckBoxsnon", s.TarStoreOwnerNames == 1);
    c.SetIndex("ComboBox7zMemuse", s.SevenZipMemoryPercent);
    c.SetIndex("ComboBoxTAR", s.TarStandard);
    c.SetIndex("ComboBoxTARTS", s.TimestampPrecision);
    c.SetChecked("CheckBoxSolidExtension", s.SevenZipSortByType == 1);
}

// Has to run after the level defaults, which it overrides. An index that does not fit the new list
// is skipped and the default stays: a saved dictionary index of 12 fits LZMA's 25 items but not
// the 9 block sizes of BZip2. An emptied list accepts no index at all.
void RestoreSavedIndexes(OptionsContext& context) {
    auto& c = context.controls();
    const Settings& s = context.settings;
    const std::pair<const char*, int32_t> saved[] = {{"ComboBox7zDictionary", s.SevenZipDictionary},
                                                     {"ComboBox7zWord", s.SevenZipWordSize},
                                                     {"ComboBox7zPasses", s.SevenZipPasses},
                                                     {"ComboBox7zSolid", s.SevenZipSolidMode}};
    for (const auto& [name, index] : saved)
        if (index >= 0 && index < static_cast<int32_t>(c.Get(name).items.size()))
            c.SetIndex(name, index);
}

} // namespace

// The settings check keeps the stored method within these same lists.
const std::vector<std::string>& SevenZipFormatMethods() {
    return AllSevenZipMethods();
}

const std::vector<std::string>& ZipFormatMethods() {
    return ZipMethods();
}

// Until the codec list is known, just the stock methods count as runnable. Afterwards the name is
// compared in upper case, the form ParseSevenZipCodecs produces, so "PPMd" is looked up as "PPMD".
bool SevenZipMethodRunnable(const OptionsState& options, const std::string& method) {
    if (!options.sevenZipCodecsKnown) {
        const Items& stock = StockSevenZipMethods();
        return std::find(stock.begin(), stock.end(), method) != stock.end();
    }
    const std::string wanted = Upper(method);
    return std::find(options.sevenZipCodecs.begin(), options.sevenZipCodecs.end(), wanted) !=
           options.sevenZipCodecs.end();
}

// Kind 0 needs no codec. The other kinds all depend on the single codec name XCHACHA20, and as
// long as the codecs are unknown they count as not runnable.
bool SevenZipCipherRunnable(const OptionsState& options, int kind) {
    if (kind == 0) return true;
    return options.sevenZipCodecsKnown &&
           std::find(options.sevenZipCodecs.begin(), options.sevenZipCodecs.end(), "XCHACHA20") !=
               options.sevenZipCodecs.end();
}

// For 7z the method must be offered and runnable, or "LZMA2" replaces it. For zip being in the
// list is enough, with "Deflate" as the fallback. Other formats get their method back unchanged.
std::string UsableSevenZipMethod(const OptionsState& options, const std::string& format,
                                 const std::string& method) {
    if (format == "7z") {
        const Items& methods = SevenZipFormatMethods();
        const bool offered = std::find(methods.begin(), methods.end(), method) != methods.end();
        return offered && SevenZipMethodRunnable(options, method) ? method : "LZMA2";
    }
    if (format == "zip") {
        const Items& methods = ZipFormatMethods();
        return std::find(methods.begin(), methods.end(), method) != methods.end() ? method
                                                                                  : "Deflate";
    }
    return method;
}

// Names the stored 7z method when it is in the list but cannot run, and is empty otherwise. Under
// Store no method is used, so there is nothing to report; a name that is not in the list at all
// gives an empty result too.
std::string UnrunnableSevenZipMethod(OptionsContext& context) {
    const OptionsState& o = context.options;
    if (o.FormatWord != "7z" || o.SevenZipLevelText == context.Text(kStore)) return {};
    const std::string& asked = context.settings.SevenZipMethod;
    const Items& methods = SevenZipFormatMethods();
    const bool offered = std::find(methods.begin(), methods.end(), asked) != methods.end();
    return offered && !SevenZipMethodRunnable(o, asked) ? asked : std::string();
}

void FillSevenZipOptions(OptionsContext& context, const std::string& format,
                         const std::string& passedMethod, const std::string& level) {
    OptionsState& o = context.options;
    // A method the format does not offer, or the installed 7z cannot run, would leave the lists
    // of another method in place: the format's standard method is filled instead.
    std::string method = passedMethod;
    // Store is left out because its rule empties the method list, so a substitute would have no
    // purpose.
    if ((format == "7z" || format == "zip") && level != context.Text(format_text::kStore)) {
        method = UsableSevenZipMethod(o, format, passedMethod);
        // The remembered word follows the replacement only if it still holds the passed method; a
        // different word there is left alone.
        if (method != passedMethod && o.SevenZipMethodWord == passedMethod)
            o.SevenZipMethodWord = method;
    }
    // Compares the method after substitution. Asking again for an unavailable method therefore
    // ends here as well, and selections made since the last fill are not reset.
    if (format == o.LastFilledFormat && method == o.LastFilledMethod && level == o.LastFilledLevel)
        return;
    // Stays true from before the first control call until after the last, so whatever reads it
    // during the fill can tell. A return added in between would have to clear it.
    o.SevenZipOptionsFilling = true;
    o.LastFilledFormat = format;
    o.LastFilledMethod = method;
    o.LastFilledLevel = level;

    auto& c = context.controls();
    // A common starting point for the formats: the fillers turn back on what they need. Without it
    // a switch from 7z to gz would leave the solid list and the sort option enabled.
    c.SetEnabled("ComboBox7zSolid", false);
    c.SetIndex("ComboBox7zSolid", 0);
    c.SetVisible("Subtitle7zEncOpt", false);
    c.SetEnabled("CheckBoxSolidExtension", false);
    c.SetHint("ComboBox7zalgo", "");

    if (format == "7z")
        FillSevenZip(context, method, level);
    else if (format == "xz")
        FillXz(context, method, level);
    else if (format == "wim" || format == "tar")
        FillStoreOnly(context);
    else if (format == "zip")
        FillZip(context, method, level);
    else if (format == "bz2")
        FillSingleMethod(context, "bz2", "BZip2", level);
    else if (format == "gz")
        FillSingleMethod(context, "gz", "Deflate", level);

    SelectStoredChoices(context);
    // Comes after the filler, because the saved indexes are checked against the lists it has just
    // filled.
    if (o.RestoreSavedSevenZipIndexes) RestoreSavedIndexes(context);
    o.SevenZipOptionsFilling = false;
}

// Turning threads off keeps the selected item and just disables the box; turning them on selects
// the stored setting again. Any other mode changes nothing.
void SwitchSevenZipThreads(OptionsContext& context, const std::string& mode) {
    auto& c = context.controls();
    if (mode == "on") {
        c.SetEnabled("ComboBox7zThreads", true);
        c.SetIndex("ComboBox7zThreads", context.settings.SevenZipThreadsOption);
    } else if (mode == "off") {
        c.SetEnabled("ComboBox7zThreads", false);
    }
}

std::string GetEncryptionMethodName(int kind) {
    static const char* const kNames[] = {"AES256",
                                         "XChaCha20",
                                         "XChaCha20-Poly1305",
                                         "AES+XChaCha20-Poly1305",
                                         "AES+XChaCha20+Ascon",
                                         "XChaCha20+AES+AEGIS"};
    // A kind outside 1 to 5 falls back to AES256, so a bad number never reads past the array.
    return kind >= 1 && kind <= 5 ? kNames[kind] : kNames[0];
}

std::string GetEncryptionMethodSwitch(int kind) {
    // Parallel to the names in GetEncryptionMethodName: kind 3 is "AES+XChaCha20-Poly1305" there
    // and "axp" here. Kind 0 and numbers out of range give an empty word.
    static const char* const kWords[] = {"", "xchacha20", "xchacha20poly1305", "axp", "axa", "xaa"};
    std::string word;
    if (kind >= 1 && kind <= 5) word = kWords[kind];
    return word;
}

// Keeps the last word of each indented line after the "Codecs:" heading, in upper case: a line
// ending in " 40108 Deflate" yields "DEFLATE". Without the heading the result is empty.
std::vector<std::string> ParseSevenZipCodecs(const std::string& output) {
    std::vector<std::string> codecs;
    std::istringstream lines(output);
    std::string line;
    bool inCodecs = false;
    while (std::getline(lines, line)) {
        // getline leaves the CR of a CR LF ending. It would stick to the codec name and keep an
        // empty line from being recognised as the end of the section.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Codecs:", 0) == 0) {
            inCodecs = true;
            continue;
        }
        if (!inCodecs) continue;
        // The section ends at the first empty or unindented line, so later sections are not taken
        // for codecs.
        if (line.empty() || line[0] != ' ') break;
        const size_t last = line.find_last_of(' ');
        // A line that ends in a space has no last word by this rule and is skipped.
        if (last != std::string::npos && last + 1 < line.size())
            codecs.push_back(Upper(line.substr(last + 1)));
    }
    return codecs;
}

// Combines path, size, modification time and inode, so replacing or updating the program gives a
// new key and an old cache no longer matches. On any failure the key is empty, which both cache
// functions refuse.
std::string SevenZipCodecsCacheKey(const std::string& program) {
    const std::string found = platform::FindExecutable(program);
    if (found.empty()) return {};
    char resolved[PATH_MAX];
    // Links are resolved first, so the key describes the real program and changes when a link is
    // pointed at another one.
    if (!::realpath(found.c_str(), resolved)) return {};
    struct stat info {};
    if (::stat(resolved, &info) != 0) return {};
    return std::string("7z i of ") + resolved + " size " + std::to_string(info.st_size) + " time " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) +
           " inode " + std::to_string(info.st_ino);
}

std::optional<std::vector<std::string>> ReadCachedSevenZipCodecs(const std::string& cacheFile,
                                                                 const std::string& key) {
    if (key.empty()) return std::nullopt;
    // A plain file of its own, never one a link leads to.
    struct stat info {};
    if (::lstat(cacheFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const std::optional<std::string> text = platform::ReadRegularFile(cacheFile, 1u << 20);
    if (!text) return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    // The first line has to equal the whole key; a cache made for another program or an earlier
    // state of it counts as absent.
    if (!std::getline(lines, line) || line != key) return std::nullopt;
    std::vector<std::string> codecs;
    while (std::getline(lines, line))
        if (!line.empty()) codecs.push_back(line);
    // A key without codecs is no usable answer. WriteCachedSevenZipCodecs refuses to store an
    // empty list for its part.
    if (codecs.empty()) return std::nullopt;
    return codecs;
}

bool WriteCachedSevenZipCodecs(const std::string& cacheFile, const std::string& key,
                               const std::vector<std::string>& codecs) {
    if (key.empty() || codecs.empty()) return false;
    std::string text = key + "\n";
    for (const std::string& codec : codecs) {
        // The file holds one codec per line, so a line break inside a name would be read back as
        // two. The check runs before anything is written, leaving an existing cache as it was.
        if (codec.find_first_of("\r\n") != std::string::npos) return false;
        text += codec + "\n";
    }
    return platform::WriteFileAtomicallyWithMode(cacheFile, text, 0600);
}
