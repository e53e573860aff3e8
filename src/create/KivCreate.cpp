/*
 * Builds the command line of the kiv engine. Its arguments go by position: archive name, volume
 * size, compression, the two check words, the stream-control words and then the inputs.
 * KivCheckWord and KivStreamWord translate list choices into the engine's words, and
 * BuildKivArchiveCommand adds every argument to both Cmd, the text, and Words, the raw list. A
 * password is kept off both and goes through StdinText or is typed by the user. Inputs that would
 * make the command too long are put into a list file.
 */
#include "create/KivCreate.h"

#include "create/CreateCommon.h"
#include "extract/ExtractCommon.h"
#include "util/FileDigests.h"
#include "util/FileNameRules.h"
#include "util/ListFile.h"
#include "util/PathTextHelpers.h"

namespace create {

namespace {

constexpr int kTextKeyfileUnreadable = 1027;
constexpr int kTextInvalidName = 683;
constexpr int kTextProvidePassword = 847;

} // namespace

std::string KivCheckWord(int index) {
    // The index is the position in the choice list, so this order must match the order of that
    // list's items.
    static const char* kWords[] = {"WHIRLPOOL", "SHA3_512", "SHA512",    "BLAKE2B", "SHA3_256",
                                   "SHA256",    "BLAKE2S",  "RIPEMD160", "SHA1",    "MD5",
                                   "CRC64",     "CRC32",    "ADLER32",   "NOALGO"};
    return index >= 0 && index < 14 ? kWords[index] : "";
}

std::string KivStreamWord(int stream, int kdf, int workLoad) {
    // The first three choices are cascades built from parts. Stream 1 with kdf 2 and load 3 gives
    // "T", "R", "ITSA" and "10", so "TRITSA10"; with kdf 0 the load goes in as it is, "SRITSA3".
    if (stream >= 0 && stream < 3) {
        if (kdf < 0 || kdf > 2) return "";
        static const char* kCascades[] = {"IATS", "ITSA", "ISAT"};
        static const char kKdfLetters[] = {'S', 'H', 'T'};
        static const char* kPbkdf2Loads[] = {"", "2", "5", "10", "20", "50", "100", "250"};
        std::string digits;
        // Load 0 or one out of range adds no digits at all, which leaves a word such as "SRIATS".
        if (workLoad >= 1 && workLoad <= 7)
            digits = kdf == 2 ? kPbkdf2Loads[workLoad] : std::to_string(workLoad);
        return std::string(1, kKdfLetters[kdf]) + "R" + kCascades[stream] + digits;
    }
    static const char* kOthers[] = {"EAX256", "TF256", "SP256", "EAX", "TF", "SP", "HMAC"};
    // These words take neither kdf nor load. The table starts at choice 3, so stream 5 reads entry
    // 2, "SP256".
    return stream >= 3 && stream <= 9 ? kOthers[stream - 3] : "";
}

int BuildKivArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out) {
    const OptionControls& c = in.controls;
    out.BackendKey = "KIV";
    out.OperationWord = "archive";
    out.ToolLabel = "kiv";
    if (in.addList.Empty()) return -1;
    // Without a secret the engine would only check integrity: asked to encrypt, it makes nothing.
    if (in.passwordRequired && in.password.empty() && in.keyfile.empty() &&
        in.settings.ConsolePassword != 1) {
        Warn(in, InputText(in, kTextProvidePassword, "Please provide a password (or a keyfile)"));
        return -1;
    }
    int64_t volume = 0;
    if (!ReadVolumeSize(in, volume)) return -1;
    // What the engine's file is called on disk: the archive itself, or the first volume when a
    // size is set. The name argument goes without it.
    const std::string extension = volume == 0 ? ".kiv" : ".000001.kiv";

    // After "TAR before" the archive is named after the TAR as planned (the TAR itself lies in
    // a folder of the run's own).
    std::string name = !c.Checked("CheckBoxTarBefore")
                           ? c.Text("EditAddFilepath") + c.Text("EditAddFilename")
                       : in.tarArchiveBase.empty() ? in.addList.Cell(1, kJobColPath)
                                                   : in.tarArchiveBase;
    ApplyTimestampToName(name, NameMarksOf(in), false, false, "file");
    // Needs the extension beside the name, since name alone is not the file that will be written.
    AvoidTakenName(name, extension);
    TrimNameTail(name);

    static const char* kCompression[] = {"KCOMPRESS3", "KCOMPRESS2", "KCOMPRESS1", "KCOMPRESS0"};
    const int level = c.Index("ComboBoxKIVLevel");
    const std::string compression = level >= 0 && level < 4 ? kCompression[level] : "";
    const std::string streamWord = KivStreamWord(
        c.Index("ComboBoxKIVStream"), c.Index("ComboBoxKIVKDF"), c.Index("ComboBoxKIVKDFw"));

    // The stream-control field: the password never goes on the line.
    std::vector<std::string> stream;
    std::vector<char> streamIsPath;
    const bool secretGiven = !in.password.empty() || !in.keyfile.empty();
    out.StdinText.clear();
    // The password is typed into the engine here, so neither it nor the keyfile enters the
    // command, and StdinText stays empty.
    if (in.settings.ConsolePassword == 1 || (in.scriptPageShown && secretGiven)) {
        stream = {streamWord, "INTERACTIVE"};
        streamIsPath = {0, 0};
        out.InteractivePassword = true;
    } else if (secretGiven) {
        if (!in.keyfile.empty()) {
            std::string digest;
            // The digest is not used further; hashing shows before the engine starts whether the
            // keyfile can be read.
            if (HashFileBase64(digest, in.keyfile, in.settings.KeyfileSizeLimit == 1) != 0) {
                ShowError(in, in.keyfile + " " +
                                  InputText(in, kTextKeyfileUnreadable,
                                            "Keyfile cannot be found or read. Please chose a "
                                            "different Keyfile."));
                return -1;
            }
        }
        // "-" stands where the password would be and StdinText carries it. With a keyfile alone
        // the four words are the stream word, "BATCH", "nocrypt" and the keyfile's path.
        stream = {streamWord, "BATCH", in.password.empty() ? "nocrypt" : "-",
                  in.keyfile.empty() ? "NOKEYFILE" : in.keyfile};
        // Runs parallel to stream and must have the same length, as the loop below indexes both.
        // Only the keyfile is marked as a path.
        streamIsPath = {0, 0, 0, char(in.keyfile.empty() ? 0 : 1)};
        out.StdinText = in.password;
    } else {
        // Without a secret the chosen stream word is dropped for a plain checksum, and no password
        // or keyfile word follows.
        stream = {"RIPEMD160", "BATCH"};
        streamIsPath = {0, 0};
    }

    const ResolvedTool engine = ResolveKiv(in.tools);
    BeginCommand(out, engine);
    out.Cmd += " KIV";
    out.AddWord("KIV");
    out.Cmd += " " + GuardedPath(name);
    out.AddWord(name, true);
    // The order is fixed, as nothing but its position tells the volume check from the object
    // check.
    for (const std::string& word :
         {std::to_string(volume), compression, KivCheckWord(c.Index("ComboBoxKIVVol")),
          KivCheckWord(c.Index("ComboBoxKIVObj"))}) {
        out.Cmd += " " + word;
        out.AddWord(word);
    }
    for (size_t i = 0; i < stream.size(); ++i) {
        out.Cmd += " " + (streamIsPath[i] ? GuardedPath(stream[i]) : stream[i]);
        out.AddWord(stream[i], streamIsPath[i] != 0);
    }

    const std::vector<std::string> items = ItemsOfScope(in, scope);
    if (items.empty()) return -1;
    std::string itemText;
    size_t wordBytes = 0;
    for (const std::string& word : out.Words)
        wordBytes += word.size() + 1;
    for (const std::string& item : items) {
        itemText += " " + GuardedPath(item);
        wordBytes += item.size() + 1;
    }
    out.Cmd += " FROMCL";
    out.AddWord("FROMCL");
    // The larger of the two measures must fit, since quoting can make the text longer than the raw
    // words. With a limit of 1000, a text of 990 and words of 960 the items stay on the line; a
    // text of 1001 sends them to a file.
    if (std::max(out.Cmd.size() + itemText.size(), wordBytes) <= in.commandLimit) {
        out.Cmd += itemText;
        for (const std::string& item : items)
            out.AddWord(item, true);
    } else {
        ListFileResult file = WriteListFile(items, "kiv-", in.listFileFolder);
        if (file.status != ListFileStatus::Written) {
            // Told apart because the user can cure it by renaming the item; the warning therefore
            // shows the name. Other failures are reported as errors.
            if (file.status == ListFileStatus::LineBreakInPath)
                Warn(in, InputText(in, kTextInvalidName,
                                   "Operation stopped, invalid file name detected:") +
                             " " + VisibleName(file.badPath));
            else
                ShowError(in,
                          "The list of names could not be written: " + VisibleName(file.badPath));
            return -1;
        }
        // Handed on so that the caller knows which file belongs to this command.
        out.ListFile = file.path;
        out.Cmd += " FROMLIST " + GuardedPath(file.path);
        out.AddWord("FROMLIST");
        out.AddWord(file.path, true);
    }
    // The full file name, unlike the name argument above: "docs" becomes "docs.kiv", or
    // "docs.000001.kiv" when split.
    out.OutPath = name + extension;
    out.JobId = extract::MakeJobIdJoined("KIV");
    return 0;
}

} // namespace create
