#pragma once

#include <string>

class TFormKivch;

// The comment of the open ZIP or RAR archive, or of the archives selected in a folder: the
// browser's comment marker (LabelComment) and the comment window.

// The RAR comment through a quiet 7z listing in the hidden task window; empty when the archive
// has none or the listing failed.
std::string ReadCommentWithListing(TFormKivch& form, const std::string& archive);

// After an archive was opened: the marker shows "COMMENT" with the comment as its hint.
void LoadArchiveComment(TFormKivch& form);

// The comment commands: the open archive's comment in the comment window, or the selected
// archives' in a folder listing.
void EditArchiveComment(TFormKivch& form);
void CommentSelectedArchives(TFormKivch& form);

// Connects LabelComment and the context menus' comment items.
void ConnectArchiveComments(TFormKivch& form);
