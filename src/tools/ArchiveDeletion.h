#pragma once

#include "extract/ExtractRequest.h"

#include <string>

struct DeletionContext;
namespace listing {
struct ListingRunner;
}

// Deleting entries inside the open archive with its archiver.

// How far the open archive can be edited: -1 the browser shows the file system; 0 an updatable
// type; 1 updatable only because editing of other formats is forced; 2 not updatable.
int GetUpdatability(const std::string& backendKey, const std::string& archive,
                    bool editNonCanonical, bool rarUsable);

// The warning text 848 when the archive cannot be updated (false), else true.
bool CheckUpdatable(DeletionContext& context, const std::string& backendKey,
                    const std::string& archive, bool editNonCanonical, bool rarUsable);

// CheckUpdatable for deleting or renaming entries in place; for an archive 7-Zip rewrites, also
// the reason when its temporary's name would be too long (false). Adding says that at its run.
bool CheckEntriesEditable(DeletionContext& context, const std::string& backendKey,
                          const std::string& archive, bool editNonCanonical, bool rarUsable);

// Builds the 7z delete command of the marked entries of in.listing and runs it. 0 when the tool
// deleted them; -1 when nothing was built; else the tool's exit code, after the warning text 848
// unless editing of other formats is forced.
int DeleteMarkedEntries(DeletionContext& context, const extract::ExtractInputs& in,
                        listing::ListingRunner& run, bool editNonCanonical);
// The same for an ARC archive with arc's delete command; a failure always shows text 848.
int DeleteMarkedArcEntries(DeletionContext& context, const extract::ExtractInputs& in,
                           listing::ListingRunner& run);
