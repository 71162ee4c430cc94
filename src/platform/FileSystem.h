#pragma once

#include <string>

// True when a file or folder is at the path.
bool FileExists(const char* path);
// True when the path is a folder this process may create files in.
bool IsWritableDirectory(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);
// The running executable's path (/proc/self/exe); empty when unknown.
std::string ExecutablePath();
