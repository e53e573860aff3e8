/*
 * Turns the choices of the create controls into one arc command, built side by side as quoted text
 * (out.Cmd) and as separate words (out.Words). The archive name and the password form are settled
 * first, then the switches are appended, then "--", the archive and its items. Each part must go
 * into both forms in the same order, or the two would describe different commands.
 */
#include "create/ArcCreate.h"

#include "create/CreateCommon.h"
#include "extract/ExtractCommon.h"
#include "util/FileNameRules.h"

#include <filesystem>

namespace create {

namespace {

constexpr int kTextQuoteInPassword = 748;

// "/a/b//" becomes "/a/b"; the size test keeps a lone "/" from becoming empty.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// One switch word with its command text.
void AddWordSwitch(CreateCommand& out, const std::string& word) {
    // An empty word means the option is off, so callers pass optional switches without testing
    // them first.
    if (word.empty()) return;
    out.Cmd += " " + word;
    out.AddWord(word);
}

} // namespace

std::string ArcProgramPath(const ToolLocations& tools) {
    return tools.BinFolder + "arc/arc";
}

ArcRelativeItems BuildArcRelativeItemList(const CreateInputs& in, const std::string& scope) {
    ArcRelativeItems list;
    const std::string base = WithoutTrailingSlash(in.controls.Text("EditAddFilepath"));
    list.baseSwitch = "-dp" + base;
    for (const std::string& path : ItemsOfScope(in, scope)) {
        // The comparison is on the text alone and reads no disk: with base "/home/u",
        // "/home/u/docs/" gives "docs" and "/home/x/a" gives "../x/a". An empty result (no
        // relative form exists) or "." (the item is the base itself) keeps the item's path as it
        // was given.
        std::string relative =
            std::filesystem::path(WithoutTrailingSlash(path)).lexically_relative(base).string();
        list.items.push_back(relative.empty() || relative == "." ? path : relative);
    }
    return list;
}

int BuildArcArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const OptionControls& c = in.controls;
    out.BackendKey = "ARC";
    out.OperationWord = "archive";
    out.ToolLabel = "arc";
    if (in.addList.Empty()) return -1;

    std::string name = GetArchiveBaseName(in) + "." + in.formatWord;
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    int actionIndex = c.Index("ComboBoxARCFun");
    if (actionIndex < 0) actionIndex = 0;
    // Index 2 updates, anything else adds. Indexes 0 and 1 both give "a", but only 0, which also
    // stands for no selection, asks for a free name.
    const std::string action = actionIndex == 2 ? "u" : "a";
    if (actionIndex == 0) out.NameRule = FreeNewArchiveName(in, name, FreeNameRule::Unique);

    const int solidIndex = c.Index("ComboBoxArcSolid");
    const std::string solid = solidIndex == 1 ? "-s" : solidIndex == 2 ? "-se" : "";
    const std::string sfx =
        c.Checked("CheckBoxARCsfx") ? "-sfx" + c.ItemText("ComboBoxArcSfx") : std::string();

    // arc reads no password on its standard input: it stays on its line, masked in every log.
    std::string passwordWord;
    std::string passwordText;
    out.InteractivePassword = false;
    // A keyfile alone is enough to ask for encryption; encryptNames then picks "-hp" over "-p".
    const std::string passwordSwitch = in.password.empty() && in.keyfile.empty() ? ""
                                       : in.encryptNames                         ? "-hp"
                                                                                 : "-p";
    if (!passwordSwitch.empty()) {
        std::string secret;
        if (!ReadPasswordSecret(in, secret)) return -1;
        // The command text wraps the password in double quotes, which a quote inside it would end
        // early. The bare switch is passed instead, and the password is asked for interactively.
        if (secret.find('"') != std::string::npos) {
            Warn(in, "\" " + InputText(in, kTextQuoteInPassword,
                                       "quote character is not recommended to be used in "
                                       "passwords"));
            out.InteractivePassword = true;
            passwordWord = passwordText = passwordSwitch;
        } else {
            passwordWord = passwordSwitch + secret;
            passwordText = "\"" + passwordWord + "\"";
        }
    }
    // This setting overrides the choice above even when no password was entered, and takes the
    // switch from settings.EncryptNames rather than in.encryptNames.
    if (in.settings.ConsolePassword == 1) {
        out.InteractivePassword = true;
        passwordWord = passwordText = in.settings.EncryptNames == 1 ? "-hp" : "-p";
    } else if (in.scriptPageShown && !passwordSwitch.empty()) {
        // A script never holds the password: arc asks on the terminal that runs the script.
        out.InteractivePassword = true;
        passwordWord = passwordText = passwordSwitch;
    }
    static const char* const kCiphers[] = {"-ae=aes", "-ae=serpent", "-ae=twofish", "-ae=blowfish"};
    // No selection gives -1, which the range test below turns into no switch instead of a read
    // outside the table.
    const int cipher = c.Index("ComboBoxARCalgo");
    const std::string cipherSwitch =
        !c.Hidden("ComboBoxARCalgo") && cipher >= 0 && cipher < 4 ? kCiphers[cipher] : "";

    // Assigned, not appended, and both word lists are emptied together, so an out used before
    // starts afresh and the lists stay in step.
    out.Cmd = QuoteForCommandLine(GuardFileName(ArcProgramPath(in.tools), 0));
    out.Words.clear();
    out.WordIsPath.clear();
    out.AddWord(ArcProgramPath(in.tools));
    AddWordSwitch(out, action);
    AddWordSwitch(out, "-m" + std::to_string(std::max(0, c.Index("ComboBoxARCLevel"))));
    AddWordSwitch(out, solid);
    if (c.Checked("CheckBoxARCrr")) AddWordSwitch(out, "-rr");
    AddWordSwitch(out, sfx);
    if (!passwordWord.empty()) {
        out.Cmd += " " + passwordText;
        out.AddWord(passwordWord);
    }
    AddWordSwitch(out, cipherSwitch);
    AddSwitches(out, c.Text("EditOParc"));
    const WorkDirSwitch work =
        GetWorkDirSwitch(in.settings.WorkingDirectoryMode, name, in.settings.CustomWorkFolder);
    if (!work.text.empty()) {
        out.Cmd += " " + work.text;
        out.AddWord(work.word, true);
    }

    // The base and the exclusions go before "--": an item named "-x" or "@list" stays a name.
    std::vector<std::string> items;
    // With absolute paths chosen the items stay as listed and no "-dp" base is given; a relative
    // item is only found together with its base.
    if (c.Checked("CheckBoxARCabs")) {
        items = ItemsOfScope(in, scope);
    } else {
        ArcRelativeItems relative = BuildArcRelativeItemList(in, scope);
        out.Cmd +=
            " " + QuoteForCommandLine(CopyCommandText(GuardFileName(relative.baseSwitch, 0)));
        out.AddWord(relative.baseSwitch, true);
        items = std::move(relative.items);
    }
    if (in.filters.active) {
        for (const std::string& line : in.filters.exclude) {
            out.Cmd += " " + QuoteForCommandLine("-x" + GuardFileName(line, 0));
            out.AddWord("-x" + line, true);
        }
    }
    out.Cmd += " --";
    out.AddWord("--");
    AddPath(out, name);
    for (const std::string& item : items)
        AddPath(out, item);
    out.OutPath = name;
    out.JobId = extract::MakeJobId(out.BackendKey);
    return 0;
}

} // namespace create
