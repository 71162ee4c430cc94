#pragma once

#include <string>
#include <vector>

// A file of each kind the program writes, holding what is open now, for loads that must refuse
// the kinds that are not theirs.
struct KindFile {
    const char* kind;  // "meeting", "template", "archive", "championship", "personal bests" or "settings"
    std::string path;
};

// Written into the folder (ending in '/') without saving anything through its owner, so no file
// name or save state changes: the meeting as its file and as a template, the archive, the
// championship (an empty one when none is loaded), the personal-best store, and the settings file
// of default settings.
std::vector<KindFile> FilesOfEveryKind(const std::string& folder);

// A copy of the file at path, named "renamed" with the extension (".kar" and so on) in the same folder.
std::string CopyAs(const std::string& path, const char* extension);

// "meeting" or "template" when the file holds the open meeting as that kind of file, byte for byte;
// "none" when there is no file, else "other".
std::string KindOfMeetingFile(const std::string& path);
