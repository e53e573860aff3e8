/*
 * Builds the command for an archiver the user names, or for rar from its own panel.
 * BuildCustomArchiveCommand settles the program, then the name with its extension and marks, and
 * for rar has BuildRarOptions produce the switches and possibly a new archive name. The arguments
 * are then written twice in step: quoted into Cmd as text and raw into Words. An argument added to
 * one must go into the other at the same place. A return of -1 can leave the output partly filled.
 */
#include "create/CustomCreate.h"

#include "create/CreateCommon.h"
#include "extract/ExtractCommon.h"
#include "platform/CommandWords.h"
#include "util/FileNameRules.h"

namespace create {

namespace {

constexpr int kTextNoCustomExecutable = 1131;

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size test must come first, since the subtraction would wrap round for a text shorter
    // than tail.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string ExtensionOf(const std::string& path) {
    // Searching for both characters keeps a dot in a folder name out: "/my.dir/file" stops at the
    // slash and gives "", while "a.tar.gz" gives ".gz".
    const size_t cut = path.find_last_of("./");
    return cut != std::string::npos && path[cut] == '.' ? path.substr(cut) : std::string();
}

// An item the tool expands itself ("folder/*"): the tool must recurse into it.
bool HasWildcardItem(const std::vector<std::string>& items) {
    for (const std::string& item : items)
        if (EndsWith(item, "*")) return true;
    return false;
}

} // namespace

// Expects out.name to hold the wished archive name, which may be replaced here; text, stdinText
// and interactivePassword are written from scratch.
int BuildRarOptions(const CreateInputs& in, const std::string& workSwitchText, RarOptions& out) {
    const OptionControls& c = in.controls;
    const int actionIndex = c.Index("cbAct");
    static const char* const kActions[] = {"a", "a", "u", "f", "a -as"};
    std::string text = actionIndex >= 0 && actionIndex < 5 ? kActions[actionIndex] : "a";
    // Only the first action, or none chosen, makes a new archive and looks for a free name. Action
    // 1 has the same "a" but keeps the name, so that it can add to an existing archive.
    if (actionIndex <= 0)
        out.nameRule = FreeNewArchiveName(in, out.name,
                                          c.Index("cbSplit") <= 0 ? FreeNameRule::Unique
                                                                  : FreeNameRule::UniqueSplit);
    text += " -ep1";
    const int level = c.Index("cbLevel");
    if (level >= 0 && level <= 5) text += " -m" + std::to_string(level);

    // Either secret, password or keyfile, asks for encryption; "-hp" also covers the file names
    // inside the archive.
    const std::string passwordSwitch = in.password.empty() && in.keyfile.empty() ? ""
                                       : in.encryptNames                         ? "-hp"
                                                                                 : "-p";
    out.stdinText.clear();
    out.interactivePassword = false;
    std::string shownSwitch;
    if (!passwordSwitch.empty()) {
        std::string secret;
        // Read before the choice below, so a secret that cannot be read stops the run even where
        // the user would type it.
        if (!ReadPasswordSecret(in, secret)) return -1;
        shownSwitch = passwordSwitch;
        if (in.scriptPageShown || in.consoleInterface != 2) {
            // A script or the tool's own console: the user types the password there.
            out.interactivePassword = true;
        } else {
            out.stdinText = secret;
        }
    }
    // This setting wins over everything above: a secret already read is dropped from standard
    // input, and the switch follows the EncryptNames setting instead of in.encryptNames. It asks
    // for a password even where none was given.
    if (in.settings.ConsolePassword == 1) {
        out.interactivePassword = true;
        out.stdinText.clear();
        shownSwitch = in.settings.EncryptNames == 1 ? "-hp" : "-p";
    }
    if (!shownSwitch.empty()) text += " " + shownSwitch;

    int64_t volume = 0;
    if (!ReadVolumeSize(in, volume)) return -1;
    // The size is in bytes, which the closing "b" tells rar: 10485760 becomes " -v10485760b". Zero
    // means no split.
    if (volume != 0) text += " -v" + std::to_string(volume) + "b";
    if (!workSwitchText.empty()) text += " " + workSwitchText;
    if (c.Checked("cbRAR5")) {
        // The dictionary size and the checksum choice belong to the RAR5 format, so they are left
        // out with "-ma4".
        text += " -ma5 -md" + c.ItemText("comboRARdict") + "m";
        text += c.Checked("cbRARBLAKE2") ? " -htb" : " -htc";
    } else {
        text += " -ma4";
    }
    if (c.Checked("cbRARsfx")) text += " -sfx";
    if (c.Checked("cbRARsolid")) text += " -s";
    if (c.Checked("cbRARrr")) text += " -rr" + std::to_string(c.Value("seRARrr")) + "p";
    if (c.Checked("cbRARrv")) text += " -rv" + std::to_string(c.Value("seRARrv"));
    if (c.Checked("cbRARsaveopen")) text += " -dh";
    if (c.Checked("cbRARsavesecurity")) text += " -ow";
    if (c.Checked("cbRARsavestreams")) text += " -os";
    // The two values exclude each other; any other index adds no switch.
    const int timeChoice = c.Index("cbRARlastmodtime");
    if (timeChoice == 1) text += " -tk";
    if (timeChoice == 2) text += " -tl";
    if (c.Checked("cbRARlock")) text += " -k";
    if (c.Checked("cbtimecreated")) text += " -ts";
    out.text = text;
    return 0;
}

int BuildCustomArchiveCommand(const CreateInputs& in, const std::string& scope,
                              CreateCommand& out) {
    const OptionControls& c = in.controls;
    out.BackendKey = "CUSTOM";
    out.OperationWord = "archive";
    out.ToolLabel = "custom";
    // Both are needed, a rar that was found and the box. Otherwise the command takes the free form
    // with the program from the text field.
    const bool rar = in.rarAvailable && c.Checked("cbRAR");
    const std::string program =
        rar && !in.rarProgram.empty() ? in.rarProgram : c.Text("EditNameCustom");
    // A single space counts as no name too.
    if (program.empty() || program == " ") {
        std::string said =
            InputText(in, kTextNoCustomExecutable, "Please provide the custom executable's name");
        // RAR asked for (as the RAR preset does) where no rar was found: that is why no name is
        // there.
        if (c.Checked("cbRAR") && !in.rarAvailable)
            said += ": rar cannot be found (RAR archives need a compatible rar program in " +
                    in.tools.BinFolder + "rar/)";
        Warn(in, said);
        return -1;
    }
    if (in.addList.Empty()) return -1;

    const std::string base = GetArchiveBaseName(in);
    const std::string extension = c.Text("EditExtensionCustom");
    std::string name = base;
    // "docs" with "zpaq" becomes "docs.zpaq", while a base that already ends in ".zpaq" is not
    // given a second one.
    if (!in.keepCustomArchiveName && ExtensionOf(base) != "." + extension) name += "." + extension;
    // Comes after the extension was added, because "file" makes the stamp go in front of it.
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    // Only the rar branch uses this switch; a free command gets the options field alone.
    const WorkDirSwitch work =
        GetWorkDirSwitch(in.settings.WorkingDirectoryMode, name, in.settings.CustomWorkFolder);
    const std::vector<std::string> items = ItemsOfScope(in, scope);

    std::string options = c.Text("EditOPcustom");
    if (rar) {
        RarOptions built;
        built.name = name;
        if (BuildRarOptions(in, work.text, built) != 0) return -1;
        // The name may have been changed to a free one, so the path argument and OutPath below
        // must use this one.
        name = built.name;
        out.NameRule = built.nameRule;
        options = built.text;
        out.CustomOptionsField = built.text;
        out.StdinText = built.stdinText;
        out.StdinOnce = true;
        out.InteractivePassword = built.interactivePassword;
    }
    // Only the command recurses; the options field keeps what the user or the RAR panel set.
    if (HasWildcardItem(items)) options += options.empty() ? "-r" : " -r";

    out.Cmd = QuoteForCommandLine(GuardFileName(program, 0));
    out.Words.clear();
    out.WordIsPath.clear();
    out.AddWord(program);
    if (rar) {
        AddSwitches(out, options);
        out.Cmd += " --";
        // Ends the switches: an archive or item whose name begins with "-" is then read as a name
        // by rar.
        out.AddWord("--");
        AddPath(out, name);
        for (const std::string& item : items)
            AddPath(out, item);
    } else {
        static const char* const kOrders[] = {"pio", "poi", "ipo", "iop", "opi", "oip"};
        const int order = c.Index("ComboBoxArchiveCustom");
        // Each letter places one group: p the options, o the archive, i all the items. Order 3,
        // "iop", gives items, archive, options; an index out of range falls back to "pio".
        for (const char part : std::string(kOrders[order >= 0 && order < 6 ? order : 0])) {
            if (part == 'p') {
                AddSwitches(out, options);
            } else if (part == 'o') {
                AddPath(out, name);
            } else {
                for (const std::string& item : items)
                    AddPath(out, item);
            }
        }
    }
    out.OutPath = name;
    // Set last, so a call that stopped early gives out no job id.
    out.JobId = extract::MakeJobId("CUSTOM");
    return 0;
}

} // namespace create
