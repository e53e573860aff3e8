/*
 * Names a set of damaged or unusual TAR archives and builds them, one folder for each name. The
 * build runs a Python script held in a raw string, which packs small entries in memory, edits
 * header bytes and writes the results below the folder it is given. A test calls the builder
 * first, then opens the archives by the listed names. The list and the keys in the script are tied
 * only by spelling, so a case is added or renamed in both.
 */
#pragma once

// Hand-made TARs whose headers and records 7-Zip judges one by one: fields that do not read as
// numbers, long names and link targets past or short of what their records hold, a folder with
// a size, repeated names, and each kind of damage 7-Zip names in a TAR file. Made by Python's
// tarfile, then edited as each case says; each is folder/CASE/A.tar.
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

// The list is built at the first call and lives until the program ends, so a caller may keep the
// reference.
inline const std::vector<std::string>& HandMadeTarCases() {
    static const std::vector<std::string> cases = {"mode-not-a-number",
                                                   "mtime-not-a-number",
                                                   "long-name-over-16k",
                                                   "folder-with-a-size",
                                                   "cut-link-target",
                                                   "repeated-names",
                                                   "long-name-cut",
                                                   "long-name-record-too-long",
                                                   "checksum-fails",
                                                   "long-name-without-entry",
                                                   "extended-header-unreadable",
                                                   "end-inside-an-entry",
                                                   "end-without-zero-blocks"};
    return cases;
}

// Returns void because ASSERT_EQ needs that. A second run on the same folder overwrites the
// archives, as the script accepts folders that exist.
inline void MakeHandMadeTars(const std::string& folder) {
    // The raw string hands \0 and \n to Python unchanged. mend fills the checksum field with
    // blanks before summing, as the TAR format counts it so; without it an edited header would
    // fail on its checksum as well. Only checksum-fails leaves it out: flipping 0x20 makes "c.txt"
    // read "c.tXt", 32 off the stored sum. The long name has 311 bytes, 312 with its NUL; sizes
    // 100 and 313 still fill one 512-byte block, so later headers stay in place. The extended
    // header's record length 136 becomes 236, past its end.
    static const char* const kScript = R"PY(
import io, os, sys, tarfile

def tar_of(entries, fmt=tarfile.GNU_FORMAT):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode='w', format=fmt) as t:
        for name, body, kind in entries:
            info = tarfile.TarInfo(name)
            info.mtime = 1700000000
            if kind == 'dir':
                info.type = tarfile.DIRTYPE
                info.mode = 0o755
                t.addfile(info)
            elif kind == 'link':
                info.type = tarfile.SYMTYPE
                info.linkname = body
                t.addfile(info)
            else:
                info.size = len(body)
                t.addfile(info, io.BytesIO(body))
    return bytearray(buffer.getvalue())

def mend(data, at):
    header = data[at:at + 512]
    header[148:156] = b' ' * 8
    header[148:156] = b'%06o\0 ' % sum(header)
    data[at:at + 512] = header

def header_of(data, name):
    at = 0
    while at + 512 <= len(data):
        if data[at:at + len(name)] == name and data[at + len(name)] == 0:
            return at
        at += 512
    raise SystemExit('no header ' + name.decode())

def set_size(data, at, size):
    data[at + 124:at + 136] = b'%011o\0' % size
    mend(data, at)

def end_of_entries(data):
    end = len(data)
    while end >= 512 and not any(data[end - 512:end]):
        end -= 512
    return end

base = [('a.txt', b'alpha\n', 'file'), ('b.txt', b'beta\n', 'file'), ('c.txt', b'gamma\n', 'file')]
big = bytes((k * 131 >> 3) & 255 for k in range(70000))
cases = {}

data = tar_of(base); at = header_of(data, b'b.txt')
data[at + 100:at + 108] = b'zzzzzzz\0'; mend(data, at); cases['mode-not-a-number'] = data

data = tar_of(base); at = header_of(data, b'b.txt')
data[at + 136:at + 148] = b'zzzzzzzzzzz\0'; mend(data, at); cases['mtime-not-a-number'] = data

cases['long-name-over-16k'] = tar_of([('x/' + 'n' * 20000 + '.txt', b'long\n', 'file')] + base)

data = tar_of([('d', b'', 'dir')] + base); at = header_of(data, b'd/')
data[at + 512:at + 512] = bytes(range(256)) * 2; set_size(data, at, 512)
cases['folder-with-a-size'] = data

data = tar_of([('l', 't' * 300, 'link')] + base); at = header_of(data, b'././@LongLink')
set_size(data, at, 100); cases['cut-link-target'] = data

cases['repeated-names'] = tar_of([('a.txt', b'first\n', 'file')] + base)

long_name = 'L/' + 'n' * 300 + '/file.txt'
data = tar_of([(long_name, b'long\n', 'file')] + base); at = header_of(data, b'././@LongLink')
set_size(data, at, 100); cases['long-name-cut'] = data

data = tar_of([(long_name, b'long\n', 'file')] + base); at = header_of(data, b'././@LongLink')
set_size(data, at, len(long_name) + 2); cases['long-name-record-too-long'] = data

data = tar_of(base); at = header_of(data, b'c.txt'); data[at + 3] ^= 0x20
cases['checksum-fails'] = data

data = tar_of([(long_name, b'long\n', 'file')]); at = header_of(data, b'././@LongLink')
cases['long-name-without-entry'] = data[:at + 1024] + bytes(1024)

data = tar_of([('p/' + 'q' * 120 + '.txt', b'pax\n', 'file')] + base, tarfile.PAX_FORMAT)
at = data.find(b'././@PaxHeader'); record = at + 512
data[record] = ord('8') if data[record] == ord('9') else data[record] + 1
cases['extended-header-unreadable'] = data

data = tar_of(base + [('big.bin', big, 'file')]); at = header_of(data, b'big.bin')
cases['end-inside-an-entry'] = data[:at + 512 + 4096]

data = tar_of(base); cases['end-without-zero-blocks'] = data[:end_of_entries(data)]

folder = sys.argv[1]
for name, data in cases.items():
    os.makedirs(os.path.join(folder, name), exist_ok=True)
    with open(os.path.join(folder, name, 'A.tar'), 'wb') as out:
        out.write(data)
)PY";
    // With -c, Python puts the first argument after the script in sys.argv[1], which is where the
    // script looks for the folder.
    const platform::ProcessOutcome made =
        platform::RunAndCapture({"python3", "-c", kScript, folder});
    // A failure here ends only this function: the calling test runs on unless it checks for a
    // fatal failure itself.
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

} // namespace testing_support
