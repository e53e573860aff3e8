#pragma once

#include "crypto/HexBase64.h"
#include "platform/ChildProcess.h"
#include "platform/SecureRandom.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// Byte helpers and the outside oracles (openssl, pycryptodome) of the cipher tests.
namespace cipher_test {

using Bytes = std::vector<uint8_t>;

inline Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string ToHex(const void* data, size_t count) {
    std::string out;
    BytesToHex(out, data, static_cast<int32_t>(count));
    return out;
}

inline std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

// The hexadecimal digits of a tool's output, lower case: what openssl prints after its labels.
inline std::string HexDigitsOf(const std::string& output) {
    std::string hex;
    for (char c : output)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

inline Bytes RandomBytes(size_t count) {
    Bytes bytes(count);
    platform::FillSecureRandom(bytes.data(), count);
    return bytes;
}

inline std::string RandomBytesText(size_t count) {
    Bytes bytes = RandomBytes(count);
    return std::string(bytes.begin(), bytes.end());
}

// Debian's pycryptodome lives in the system Python as "Cryptodome"; other installs call it
// "Crypto". The script reads its arguments from sys.argv and prints its answer.
inline platform::ProcessOutcome RunPycryptodome(const std::string& body,
                                                const std::vector<std::string>& arguments) {
    std::string script = "import sys\n"
                         "try:\n"
                         "    from Cryptodome.Cipher import AES\n"
                         "    from Cryptodome.Hash import CMAC\n"
                         "except ImportError:\n"
                         "    from Crypto.Cipher import AES\n"
                         "    from Crypto.Hash import CMAC\n" +
                         body;
    std::vector<std::string> command = {"/usr/bin/python3", "-c", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return platform::RunAndCapture(command);
}

} // namespace cipher_test
