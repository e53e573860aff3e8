#include "create/CreationHold.h"

#include "extract/ArchiveRewrite.h"
#include "util/ArchiveRewriteCheck.h"
#include "util/ArchiveTypes.h"

namespace create {

CreationHold::CreationHold(const CreateCommand& command, std::vector<std::string>& words,
                           const std::string& sevenZip, MessageDialogs& dialogs) {
    if (const std::string refusal = RefusalOfNonArchiveFile(command.OutPath, true);
        !refusal.empty()) {
        dialogs.ShowErrorMessage(refusal);
        return;
    }
    // One writer an archive: another run that rewrites or makes it is refused, with words.
    writer_ = std::make_unique<platform::ArchiveWriter>(command.OutPath);
    if (!MayRewriteArchive(*writer_, dialogs, true)) return;
    // A new archive is written beside its name and takes it only when it is whole.
    made_ = std::make_unique<MadeArchive>(command, words);
    if (!made_->Refusal().empty()) {
        dialogs.ShowErrorMessage(made_->Refusal());
        return;
    }
    // 7z rewrites an archive through "<archive>.tmp" beside it.
    temporary_ = std::make_unique<platform::ArchiverTemporary>(
        command.BackendKey == "7Z" ? made_->Written() : "",
        extract::SevenZipWholeCheck(sevenZip, command.StdinText));
}

} // namespace create
