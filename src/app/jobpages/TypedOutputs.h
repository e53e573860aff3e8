#pragma once

#include <optional>
#include <string>

class QLineEdit;
class TFormKivch;

// An Output typed on a job page (the extract page's folder, the archive page's archive), taken
// the one way both pages take it: the bytes behind the text shown (a U+FFFD stands for a byte of
// the item on disk shown so), "~" the home folder, and a relative path from the folder the
// program was started in. An empty text stays empty (each page has its own default). Nothing,
// once the reason was said, for a text that names no usable path; a path too long for any
// system call also empties the edit.
std::optional<std::string> TakeTypedOutput(TFormKivch& form, QLineEdit* edit,
                                           const std::optional<std::string>& bytes);
