#pragma once

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// A real ZIP made by Python's zipfile with `count` members "dir/f00.txt", "dir/f01.txt", ...
// (each "content N " repeated), whose member number `damaged` has bytes of its data flipped:
// stored, so that 7-Zip reports "CRC Failed", or deflated, so that it reports "Data Error".
inline void MakeZipWithDamagedMember(const std::string& path, int count, int damaged,
                                     bool deflated) {
    const char* script =
        "import struct, sys, zipfile\n"
        "path, count, damaged = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
        "method = zipfile.ZIP_DEFLATED if sys.argv[4] == '1' else zipfile.ZIP_STORED\n"
        "with zipfile.ZipFile(path, 'w', method) as z:\n"
        "    for i in range(count):\n"
        "        z.writestr('dir/f%02d.txt' % i, ('content %d ' % i) * 200)\n"
        "with zipfile.ZipFile(path) as z:\n"
        "    offset = z.getinfo('dir/f%02d.txt' % damaged).header_offset\n"
        "data = bytearray(open(path, 'rb').read())\n"
        "name, extra = struct.unpack('<HH', data[offset + 26:offset + 30])\n"
        "start = offset + 30 + name + extra\n"
        "for k in range(start + 5, start + 15):\n"
        "    data[k] ^= 0x55\n"
        "open(path, 'wb').write(data)\n";
    const auto made = platform::RunAndCapture({"python3", "-c", script, path, std::to_string(count),
                                               std::to_string(damaged), deflated ? "1" : "0"});
    EXPECT_EQ(made.exitCode, 0) << made.output;
}

// A TAR of `count` files "fN.bin" (N from 1) of 20000 bytes each, cut after `keep` bytes, then
// compressed with gzip into path (which ends in ".tar.gz"); made by Python's tarfile and gzip.
inline void MakeTruncatedTarGz(const std::string& path, int count, int keep) {
    const char* script = "import gzip, io, sys, tarfile\n"
                         "path, count, keep = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
                         "buffer = io.BytesIO()\n"
                         "with tarfile.open(fileobj=buffer, mode='w') as t:\n"
                         "    for i in range(1, count + 1):\n"
                         "        body = bytes((i * 7 + k) % 251 for k in range(20000))\n"
                         "        info = tarfile.TarInfo('f%d.bin' % i)\n"
                         "        info.size = len(body)\n"
                         "        t.addfile(info, io.BytesIO(body))\n"
                         "with gzip.open(path, 'wb') as out:\n"
                         "    out.write(buffer.getvalue()[:keep])\n";
    const auto made = platform::RunAndCapture(
        {"python3", "-c", script, path, std::to_string(count), std::to_string(keep)});
    EXPECT_EQ(made.exitCode, 0) << made.output;
}

// A whole RAR 4 archive that holds nothing: the signature, the main header, the end. This
// system's 7-Zip lists RAR archives but cannot read them.
inline std::string EmptyRarArchive() {
    return std::string("Rar!\x1a\x07\x00\xcf\x90\x73\x00\x00\x0d\x00\x00\x00\x00"
                       "\x00\x00\x00\xc4\x3d\x7b\x00\x40\x07\x00",
                       27);
}

} // namespace testing_support
