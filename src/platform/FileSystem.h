#pragma once

#include <string>

// True when a file or folder is at the path.
bool FileExists(const char* path);
// True when the path is a folder this process may create files in.
bool IsWritableDirectory(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);
// The user's home folder: $HOME, else the password entry's, else "/".
std::string HomeDirectory();
// The path as the user knows it: inside the home folder as "~/...", the home folder itself as "~". A
// home folder that is the root (a service account's "/") holds every path, so there it is not used.
std::string ShownPath(const std::string& path);
// True for a path written on Windows: a drive letter and colon first, or a backslash anywhere.
bool IsWindowsPath(const std::string& path);
// The running executable's path (/proc/self/exe); empty when unknown.
std::string ExecutablePath();
// Creates a new empty file named stem + suffix in the folder, or, where that name is taken, stem + " (2)"
// + suffix, " (3)" and so on: no file already there is ever opened. Gives its path; empty when none
// could be created (no such folder, no right to write).
std::string CreateNumberedFile(const std::string& folder, const std::string& stem, const std::string& suffix);
