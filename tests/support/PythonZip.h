#pragma once

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// A real ZIP made by Python's zipfile: one member "a.txt" and the comment, both as UTF-8 bytes.
inline void MakePythonZip(const std::string& path, const std::string& comment,
                          const std::string& member = "hello") {
    const char* script = "import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    z.writestr('a.txt', sys.argv[3].encode())\n"
                         "    z.comment = sys.argv[2].encode()\n";
    const auto made = platform::RunAndCapture({"python3", "-c", script, path, comment, member});
    EXPECT_EQ(made.exitCode, 0) << made.output;
}

// The comment as Python's zipfile reads it, in its repr form ("b'text'") and a line end.
inline std::string PythonZipComment(const std::string& path) {
    const auto read = platform::RunAndCapture(
        {"python3", "-c", "import sys, zipfile; print(repr(zipfile.ZipFile(sys.argv[1]).comment))",
         path});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    return read.output;
}

} // namespace testing_support
