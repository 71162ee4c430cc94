#pragma once

#include <string>
#include <vector>

// The whole file as text; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
// The names (not paths) in the folder that begin with prefix, sorted.
std::vector<std::string> FilesStartingWith(const std::string& directory, const std::string& prefix);
// How often needle stands in text.
int CountOf(const std::string& text, const std::string& needle);
