/*
 * Lets the user choose an archive or a championship file and loads it into the program's one
 * global object of that kind. Nothing is returned: the caller rereads the model afterwards,
 * whether the load worked, failed or was cancelled.
 */
#include "ui/meeting/MeetingFileDialogs.h"

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"
#include "runtime/errors/VantrelException.h"
#include "ui/archive/ArchiveFileDialogs.h"

namespace {

std::string ChooseToOpen(QWidget* parent, const char* title, const char* filter, const char* suffix,
                         const std::string& current)
{
    FileChooserRequest request = OpenFileRequest(title, filter, suffix, gSettings.GetDataDirectory());
    // The current file's name is the starting point; the data directory is passed as the folder.
    request.startFile = current;
    return ChooseFile(request, parent);
}

}

void LoadArchiveFromDialog(QWidget* parent)
{
    // An empty path means that no file was chosen, so the loaded archive stays.
    const std::string path = ChooseArchiveToLoad(parent);
    if (path.empty())
        return;
    try {
        gArchive.Load(path.c_str(), true);
    } catch (const VantrelException& e) {
        e.Show();
    }
}

void LoadChampionshipFromDialog(QWidget* parent)
{
    const std::string path = ChooseToOpen(parent, "Load Championship", "Vantrel Championship (*.kch)|*.kch", "kch",
                                          gChampionship.GetFileName());
    if (path.empty())
        return;
    try {
        gChampionship.Load(path.c_str(), true);
    } catch (const VantrelException& e) {
        e.Show();
    }
}
