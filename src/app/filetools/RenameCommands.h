#pragma once

#include <string>
#include <vector>

class TFormKivch;
namespace create {
struct TarWriteThrough;
}

// The browser's rename commands: one typed name for the selection, the batch kinds, and renaming
// or moving entries inside the open archive. The naming rules are in browser/BatchRename, the
// archiver's command lines in browser/ArchiveRename.

// Renames the selected items of the folder or the open 7z-family archive by kind ("rename",
// "uppercase", ... see browser::IsRenameKind).
void RenameItems(TFormKivch& form, const std::string& kind);

// One entry's rename inside an archive: from becomes to; replace: an entry to is deleted first.
struct EntryRename {
    std::string from;
    std::string to;
    bool replace = false;
};

// Renames entry from to to inside archive with its archiver; replace: an entry to is deleted
// first. A failed delete stops before the rename; a failure shows text 848. The tool's exit code
// (the delete's when it failed), -1 when nothing ran.
// through: where a staged TAR's change goes straight to (nullptr: none).
int RenameInArchive(TFormKivch& form, const std::string& archive, const std::string& from,
                    const std::string& to, bool replace,
                    create::TarWriteThrough* through = nullptr);

// The renames of one command inside the open archive (a batch rename, a move of several
// entries). Where a staged TAR's archive takes its change straight through, renames of distinct
// entries go together into one pass of its TAR: no second TAR is written. Otherwise each runs at
// once, as RenameInArchive runs it.
class ArchiveRenames {
public:
    // count: how many renames the command may make.
    ArchiveRenames(TFormKivch& form, std::string archive, create::TarWriteThrough* through,
                   size_t count);
    // One entry's rename, run now or kept for Finish: the exit code (0 when kept).
    int Rename(const EntryRename& rename);
    // Runs the kept renames: in one pass where they touch distinct entries, else one by one.
    void Finish();

private:
    TFormKivch& form_;
    std::string archive_;
    create::TarWriteThrough* through_;
    bool together_;
    std::vector<EntryRename> kept_;
};

// What a typed name may not be, as the rename and new-folder prompts and their refusals say it:
// the Windows rules inside an archive, this system's rules on disk.
std::string TypedNameRules(TFormKivch& form, bool insideArchive);

// "[rename only files]" and the check marks of its two menu items.
void SetRenameFilesOnly(TFormKivch& form, int on);
// Forgets a pending rename by a slow second click.
void CancelClickToRename(TFormKivch& form);

// Connects the rename items of the context menus, the rename menu and F2.
void ConnectRenameCommands(TFormKivch& form);
