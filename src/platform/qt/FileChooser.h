#pragma once

#include <functional>
#include <string>

class QWidget;

enum FileChooserKind { FileChooserKind_Open, FileChooserKind_Save, FileChooserKind_Folder };

// What a screen asks the operator for: one file to open or to save to, or a folder.
struct FileChooserRequest {
    FileChooserKind kind = FileChooserKind_Open;
    std::string title;
    // Pairs of description and pattern, "|"-separated: "Vantrel Meeting (*.kmt)|*.kmt|CSV Driver List (*.csv)|*.csv".
    std::string filter;
    // 1 for the first pair.
    int filterIndex = 1;
    // A typed name that has no extension takes the extension of the filter shown, or this one ("kmt")
    // where that filter names none; with none here, the name is taken as typed.
    std::string defaultSuffix;
    bool overwritePrompt = false;
    // The chosen file must exist (opening).
    bool mustExist = false;
    // The current file, whose folder and name the chooser starts with; when empty, startFolder.
    // Either is started in as ChooserStartFolder finds it.
    std::string startFile;
    std::string startFolder;
};

// The folder a chooser starts in for a folder or a file: that folder when it exists, else the nearest
// folder above it that does, else the home folder; never the working directory (where Qt's dialog
// goes for a folder that is missing). A Windows path ("C:\Race Data\Web") lies under the home folder,
// the top of the user's own files as "C:\" is on the club's PC. Without a trailing separator.
std::string ChooserStartFolder(const std::string& path);

// A save that asks before overwriting, starting in the folder.
FileChooserRequest SaveFileRequest(const std::string& title, const std::string& filter, const std::string& suffix,
                                   const std::string& folder);
// An open of a file that must exist, starting in the folder.
FileChooserRequest OpenFileRequest(const std::string& title, const std::string& filter, const std::string& suffix,
                                   const std::string& folder);

// The chosen path (local 8-bit, as the file system spells it), or "" when the operator cancelled.
std::string ChooseFile(const FileChooserRequest& request, QWidget* parent);

// Stands in for the dialog (tests answer each request with a path or ""); null restores the dialog.
using FileChooserScript = std::function<std::string(const FileChooserRequest&)>;
void SetFileChooserScript(FileChooserScript script);

// The filter in Qt's form: "A|*.x|B|*.y" as "A (*.x);;B (*.y)", each pattern named once and its
// ";" turned into Qt's space ("W (*.htm; *.html)|*.htm;*.html" as "W (*.htm *.html)").
std::string QtFileFilter(const std::string& filter);
