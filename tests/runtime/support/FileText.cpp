/*
 * Small helpers for tests that look at written files: they read a file, list names by prefix and
 * count a text's occurrences.
 */
#include "FileText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesStartingWith(const std::string& directory, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    // The directory is walked in no particular order; callers that take the last name depend on
    // the sorting.
    std::sort(names.begin(), names.end());
    return names;
}

int CountOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    // The search goes on behind each hit, so overlaps are not counted: "aaaa" holds "aa" twice.
    // The needle must not be empty, or the position would never advance.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        count++;
    return count;
}
