#pragma once

#include "KivCommon.h"

#include <string>

// The secret of an archive: the keyfile's digest text followed by the password.
namespace kiv {

struct SecretSource {
    bool interactive = false;
    std::string password; // BATCH: the text, "nocrypt" or "-" (a line of standard input)
    std::string keyfile;  // empty: NOKEYFILE
};

enum class SecretStatus {
    Ok,
    Unavailable,
    Mismatch,
    KeyfileUnreadable
};

// confirm asks twice on a terminal (when creating). Messages go to err.
SecretStatus ReadSecret(const SecretSource& source, bool confirm, std::string& secret,
                        std::string& error);

// "INTERACTIVE" alone, or "BATCH password keyfile", in args[at, end).
bool ParseSecretWords(const Args& args, size_t at, size_t end, SecretSource& source);

} // namespace kiv
