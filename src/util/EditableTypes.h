#pragma once

#include <cstdint>
#include <string>

// Which archives the program can rewrite when files are added to the archive open in the
// browser, from the extension and the "edit non-canonical archive types" permission.
namespace editable {

struct EditableTypeState {
    int32_t forceEditSetting = 0; // "[try to edit non-canonical archive formats]": on only at 1
    bool rarAvailable = false;
    bool rarOption = false; // cbRAR
};

// The extension of the last path component from its last dot, ASCII upper-cased; "" when none.
std::string UpperExtension(const std::string& path);

bool IsCanonicalEditableType(const std::string& path, const EditableTypeState& state);
bool IsForcedEditType(const std::string& path, const EditableTypeState& state);
bool IsForceEditEnabled(const std::string& path, const EditableTypeState& state);

} // namespace editable
