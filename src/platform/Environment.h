#pragma once

#include <string>

// The process environment and the user's home, as the rest of the program sees them.
namespace platform {

// Folder separator of this system; every folder text ends with it.
inline constexpr char kSeparator = '/';

// Value of an environment variable, empty when it is unset.
std::string GetEnvironmentValue(const std::string& name);

// The user's home folder with a trailing separator ($HOME, else the password database, else "/").
std::string HomeFolder();

// A path as the user typed it, with "~" read for the home folder as a shell reads it: "~" is
// HomeFolder(), "~/rest" is HomeFolder() + "rest"; any other text ("~name", a "~" inside a path)
// stays as it is.
std::string WithHomeExpanded(const std::string& typed);

// The current folder with a trailing separator, empty when it cannot be read.
std::string CurrentFolder();

// The running program's file as the kernel names it (/proc/self/exe), its bytes as they are on
// disk; empty when the system cannot tell.
std::string RunningProgramPath();

// Kernel release as "major.minor", and the machine name ("x86_64"), as uname reports them.
std::string KernelVersion();
std::string MachineName();

// The machine's host name; empty when it cannot be read.
std::string HostName();
// The kernel's name, full release and machine ("Linux 6.1.0-18-amd64 x86_64").
std::string KernelDescription();
// The system's name from os-release text (PRETTY_NAME, else NAME, quotes removed); empty
// when it names none.
std::string OsReleaseName(const std::string& osReleaseText);
// OsReleaseName of /etc/os-release, else of /usr/lib/os-release.
std::string OperatingSystemName();

// Appends the separator when the text is not empty and does not end with one.
std::string WithTrailingSeparator(std::string path);

} // namespace platform
