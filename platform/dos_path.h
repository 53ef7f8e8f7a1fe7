#pragma once
// DOS file names on this machine. The system was written for DOS: names with
// drive letters and backslashes, a working directory that carries its drive,
// and a file system that ignores case. This is the one place where such names
// become host names.
//
// The host's file system is drive C: (its root is C:\). Names on other drives
// have no host file. Components match case-insensitively; an exact match wins,
// otherwise the first matching entry in byte order of the names, so that the
// choice is the same on every run.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr char dos_host_drive = 'C';

// The working directory as DOS reports it, "C:\work\geometry" (the root is
// "C:\"). Empty when the host cannot tell.
std::string dos_getcwd();

// The host form of a DOS name, without touching the file system: backslashes
// become slashes, "C:/x" becomes "/x", a drive-relative "C:x" becomes "x"
// (relative to the working directory), and other names stay as written.
// Nothing for a drive other than C: or a name with a NUL in it.
std::optional<std::string> dos_host_name(std::string_view dos_name);

// The host name of an existing file or directory named by a DOS name,
// matching each component without regard to case.
std::optional<std::string> dos_find(std::string_view dos_name);

// Opens a DOS name with a standard-library mode. Reading modes open the
// existing file found by dos_find (a directory does not open); writing and
// appending modes reuse an existing file of that name in any case or create
// the name as written in the directory found by dos_find.
std::FILE* dos_fopen(const char* dos_name, const char* mode);

// Whether an existing file (not a directory) can be read and/or written,
// found as by dos_find. Opens nothing and creates nothing.
bool dos_access(const char* dos_name, bool read, bool write);

}  // namespace platform
