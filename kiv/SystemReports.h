#pragma once

#include "KivCommon.h"

#include <string>
#include <vector>

// MOTW, MOTWFULL, envstr, "list info" and bench.
namespace kiv {

// The origin of downloaded files on this system: the user.xdg.origin.url and
// user.xdg.referrer.url attributes (MOTW), or every user.* attribute (MOTWFULL).
int RunMarkOfTheWeb(const Args& args, Streams& streams, bool full);

// The environment sorted by name, with the values of names holding PASS, TOKEN, SECRET or KEY
// (in any case) masked.
std::string EnvironmentReport(const std::vector<std::string>& entries);
int RunEnvironment(const Args& args, Streams& streams);

// "list info" paths... and a bare list of existing paths.
int RunListInfo(const std::vector<std::string>& paths, Streams& streams);

// About ten seconds of hash and cipher speeds ($KIV_BENCH_SECONDS changes the total).
int RunBench(const Args& args, Streams& streams);

} // namespace kiv
