/*
 * Builds strings and numbers by which listing rows can be compared, so that plain text order gives
 * the order a column should show. MakeNameSortKey parts a name into base and extension and makes a
 * natural key of both, while ColumnSortValue takes a row's cell and, for some columns, lengthens
 * it with the row's name key. NamePartOf and ExtensionOf return views into their argument, which
 * must outlive the result.
 */
#include "listing/SortKeys.h"

#include "listing/ListingGrid.h"
#include "util/PathTextHelpers.h"

#include <limits>

namespace listing {

std::string_view NamePartOf(std::string_view path, bool cutAtColon, bool cutAtBackslash) {
    std::string separators = "/";
    if (cutAtColon) separators += ':';
    if (cutAtBackslash) separators += '\\';
    size_t cut = path.find_last_of(separators);
    // A path that ends with a separator has an empty name: "a/b/" is cut at offset 3 and nothing
    // follows.
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view ExtensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

std::string NumericSortKey(std::string_view text) {
    std::string length = std::to_string(text.size());
    std::string key = std::to_string(length.size());
    key += length;
    key += text;
    return key;
}

std::string MakeNameSortKey(std::string_view name, bool smartSorting) {
    if (!smartSorting || name.empty()) return std::string(name);
    std::string_view base = name;
    std::string_view extension;
    if (name.find('.') != std::string_view::npos) {
        base = NamePartOf(name, false, false); // a name already: ":" and "\" belong to it
        // A leading dot counts here, unlike in ExtensionOf: ".git" gives an empty base and the
        // extension ".git".
        size_t dot = base.rfind('.');
        if (dot != std::string_view::npos) {
            extension = base.substr(dot);
            // A short extension without blanks is dropped from the base; a long one stays.
            if (extension.size() <= 6 && extension.find(' ') == std::string_view::npos)
                base = base.substr(0, dot);
        }
    }
    std::string key = MakeNaturalSortKey(std::string(base));
    key += '\'';
    if (!extension.empty()) key += MakeNaturalSortKey(std::string(extension));
    return key;
}

std::string ColumnSortValue(const ListingGrid& grid, int column, size_t row) {
    size_t width = 0;
    switch (column) {
    case column::kType:
    case column::kAttributes:
    case column::kPackedKey:
        width = 16;
        break;
    case column::kComment:
    case column::kHash:
        width = 32;
        break;
    case column::kSortKey:
        // The key column is made from another column; as a sort column of its own it is read
        // by ResortList, never from here, which would read itself.
        return {};
    default:
        return grid.Cell(row, column);
    }
    std::string value = grid.Cell(row, column);
    // Short cells are filled up so that the name key starts at the same offset in equal columns; a
    // cell longer than width is not cut.
    if (value.size() < width) value.append(width - value.size(), ' ');
    value += grid.NameKey(row);
    return value;
}

std::optional<uint64_t> DecimalValue(std::string_view text) {
    // Nineteen digits stay below 2^64, so the loop cannot overflow; the signed limit is tested
    // after it.
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return value;
}

} // namespace listing
