/*
 * Builds one request per chooser, differing in caption, filter and open or save, and sends each
 * through Choose, which sets the common starting file on its own copy.
 */
#include "ui/archive/ArchiveFileDialogs.h"

#include "model/archive/Archive.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"

namespace {

constexpr const char* cArchiveFilter = "Vantrel Archive (*.kar)|*.kar";

// Starts at the archive's own file.
std::string Choose(FileChooserRequest request, QWidget* parent)
{
    request.startFile = gArchive.GetFileName();
    return ChooseFile(request, parent);
}

}

// Merging uses this chooser too, so its caption must suit both uses or be split.
std::string ChooseArchiveToLoad(QWidget* parent)
{
    return Choose(OpenFileRequest("Load Archive", cArchiveFilter, "kar", gSettings.GetDataDirectory()), parent);
}

std::string ChooseArchiveToSave(QWidget* parent)
{
    return Choose(SaveFileRequest("Save Archive", cArchiveFilter, "kar", gSettings.GetDataDirectory()), parent);
}

std::string ChooseArchiveCsv(QWidget* parent)
{
    return Choose(SaveFileRequest("Save Archive as CSV", "CSV File (*.csv)|*.csv", "csv", gSettings.GetDataDirectory()),
                  parent);
}
