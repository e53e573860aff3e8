/*
 * Sorts archive paths by extension and the caller's state, without opening the file: a fixed list,
 * plus RAR under two flags, is canonical, and the setting can admit the rest.
 */
#include "util/EditableTypes.h"

namespace editable {

std::string UpperExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/file" gives "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (char& ch : extension)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return extension;
}

bool IsCanonicalEditableType(const std::string& path, const EditableTypeState& state) {
    const std::string extension = UpperExtension(path);
    for (const char* canonical : {".7Z", ".EXE", ".WIM", ".TAR", ".ZIP", ".ZIPX", ".ARC", ".ZPAQ"})
        if (extension == canonical) return true;
    return extension == ".RAR" && state.rarAvailable && state.rarOption;
}

bool IsForcedEditType(const std::string& path, const EditableTypeState& state) {
    // With the setting at 1, "x.iso" is forced and "x.zip" is not; "x.rar" is forced unless both
    // RAR flags are set.
    return IsForceEditEnabled(path, state) && !IsCanonicalEditableType(path, state);
}

bool IsForceEditEnabled(const std::string& /*path*/, const EditableTypeState& state) {
    return state.forceEditSetting == 1;
}

} // namespace editable
