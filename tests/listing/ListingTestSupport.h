#pragma once

#include "listing/FolderIndex.h"
#include "listing/ListingOptions.h"
#include "listing/ListingState.h"
#include "listing/ToolOutputStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace listing_test {

// Standard output of a tool run in a folder (the error output is kept apart, as the listing
// runner keeps it).
inline std::string ToolOutput(const std::vector<std::string>& arguments,
                              listing::StreamedRun* run = nullptr,
                              const std::string& workingFolder = {}) {
    std::string output;
    listing::StreamedRun result = listing::StreamToolOutput(
        arguments, [&](std::string_view bytes) { output += bytes; }, workingFolder);
    if (run) *run = result;
    return output;
}

// Runs 7zz with a working folder: archives get the relative paths the test names.
inline void SevenZip(const testing_support::TempFolder& folder,
                     const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"7zz"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    listing::StreamedRun run;
    ToolOutput(command, &run, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.errorTail;
}

// The sample of the listing tests: the folder docs/img with a.txt, and b.txt beside it.
inline void WriteSampleTree(const testing_support::TempFolder& folder) {
    folder.Write("docs/img/a.txt", "hello\n");
    folder.Write("docs/b.txt", "bee bee\n");
}

// The cells of one column from row 1 to the last.
inline std::vector<std::string> ColumnCells(const listing::ListingGrid& grid, int column) {
    std::vector<std::string> cells;
    for (size_t row = 1; row < grid.RowCount(); ++row)
        cells.push_back(grid.Cell(row, column));
    return cells;
}

} // namespace listing_test
