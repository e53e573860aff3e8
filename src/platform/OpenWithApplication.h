#pragma once

#include <string>

namespace platform {

// The program that opens a file or folder with the user's preferred application. It is a setting
// so that tests can put a fake in its place.
inline constexpr const char* kDefaultOpener = "xdg-open";

// The argument that hands path to another program: the path as one argument, made to start with
// "./" when it would otherwise start with "-" and be read as an option. Empty for the empty path.
std::string PathArgument(const std::string& path);

// Hands path to the opener program as one argument, never through a shell, and does not wait.
// False when the opener cannot be started.
bool OpenWithApplication(const std::string& path, const std::string& opener = kDefaultOpener);

class ChildProcess;
// The same with the process handed to the caller, who may watch how it ends. False when the
// opener cannot be started.
bool StartOpenerProcess(ChildProcess& process, const std::string& path,
                        const std::string& opener = kDefaultOpener);

} // namespace platform
