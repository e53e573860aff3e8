#pragma once

#include <string>

class TFormKivch;
struct DeletionContext;
class JobList;

// The marked rows of a job list as the path words of a kiv command: each path guarded and
// quoted, followed by a blank; when those words would pass the command-line limit, "FROMLIST" and
// a list file of the paths instead, so any number of rows reaches the tool. Empty when no row is
// marked or the list file could not be written (the user is told).
std::string MarkedRowsForEngine(TFormKivch& form, DeletionContext& context, const JobList& list);
