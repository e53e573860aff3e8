#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace listing {

class ListingGrid;

// The name after the last "/" (and after a ":" when cutAtColon, a "\" when cutAtBackslash: the
// separators of listings that Windows tools print). On disk "\" is a name character.
std::string_view NamePartOf(std::string_view path, bool cutAtColon, bool cutAtBackslash = true);
// The extension of a name with its dot; empty when the name has no dot or its only dot is its
// first character.
std::string_view ExtensionOf(std::string_view name);

// Key whose text order is numeric order: the digit count of the text's length, the length, the
// text ("1234" -> "141234", "" -> "10").
std::string NumericSortKey(std::string_view text);

// The name key of column 13 (without its folder or file prefix): with smart sorting the first
// number of the base name and of the extension in numeric order, base and extension joined by "'".
std::string MakeNameSortKey(std::string_view name, bool smartSorting);

// The value a row sorts by for a sort column: the cell, padded and followed by the name key for
// the columns whose equal values should be ordered by name.
std::string ColumnSortValue(const ListingGrid& grid, int column, size_t row);

// A size cell as a number: decimal digits that fit a signed 64-bit value; anything else counts
// nothing.
std::optional<uint64_t> DecimalValue(std::string_view text);

} // namespace listing
