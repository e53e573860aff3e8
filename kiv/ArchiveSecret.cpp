/*
 * Obtains the password for an archive and reports failure as a status plus an error text.
 * ReadSecret picks one source: the given string, a line of standard input, the terminal, or a
 * window when the terminal gives no answer. A keyfile, if named, is then processed with that
 * password. The caller's secret is assigned only on success.
 */
#include "ArchiveSecret.h"

#include "PasswordWindow.h"
#include "util/FileDigests.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kiv {

namespace {

bool ReadLineFromFd(int fd, std::string& line) {
    line.clear();
    char c;
    ssize_t got;
    // One byte per read, so nothing after the newline is consumed and later readers of the
    // descriptor still get it.
    while ((got = ::read(fd, &c, 1)) == 1) {
        if (c == '\n') break;
        line.push_back(c);
    }
    if (got < 0) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A last line without a newline counts: "abc" then end of input succeeds, as does a bare
    // newline (empty line), but immediate end of input fails.
    return got == 1 || !line.empty();
}

bool StandardInputIsPipeOrFile() {
    struct stat info {};
    return ::fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode));
}

// Asks on the terminal with echo off.
bool AskTerminal(const char* prompt, std::string& answer) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    termios saved{};
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    [[maybe_unused]] ssize_t written = ::write(tty, prompt, std::char_traits<char>::length(prompt));
    const bool ok = ReadLineFromFd(tty, answer);
    // Runs even when the read failed, otherwise the user's shell would be left without echo.
    if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &saved);
    written = ::write(tty, "\n", 1);
    ::close(tty);
    return ok;
}

} // namespace

SecretStatus ReadSecret(const SecretSource& source, bool confirm, std::string& secret,
                        std::string& error) {
    std::string password;
    // In batch mode "-" means standard input, and "nocrypt" stands for an empty password.
    if (!source.interactive && source.password != "-") {
        password = source.password == "nocrypt" ? "" : source.password;
    } else if (!source.interactive || StandardInputIsPipeOrFile()) {
        if (!ReadLineFromFd(STDIN_FILENO, password)) {
            error = "no password on standard input";
            return SecretStatus::Unavailable;
        }
    } else {
        std::string again;
        if (AskTerminal("Password: ", password)) {
            // A failed second prompt also ends as Mismatch, without trying the window.
            if (confirm && (!AskTerminal("Password again: ", again) || again != password)) {
                error = "the passwords differ";
                return SecretStatus::Mismatch;
            }
        } else if (!AskPasswordInWindow(confirm, password)) {
            error = "no terminal or window to ask the password in";
            return SecretStatus::Unavailable;
        }
    }
    if (!source.keyfile.empty() && HashFileBase64(password, source.keyfile, true) != 0) {
        error = "cannot read the keyfile " + source.keyfile;
        return SecretStatus::KeyfileUnreadable;
    }
    // Tested after the keyfile step, so an empty password alone does not stop the keyfile from
    // being read.
    if (password.empty()) {
        error = "an empty password and no keyfile";
        return SecretStatus::Unavailable;
    }
    secret = std::move(password);
    return SecretStatus::Ok;
}

} // namespace kiv
