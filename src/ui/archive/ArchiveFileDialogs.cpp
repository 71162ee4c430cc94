#include "ui/archive/ArchiveFileDialogs.h"

#include "model/archive/Archive.h"
#include "model/settings/Settings.h"
#include "platform/qt/FileChooser.h"

namespace {

constexpr const char* cArchiveFilter = "Vantrel Archive (*.kar)|*.kar";

std::string Choose(FileChooserKind kind, const char* title, const char* filter, const char* suffix, QWidget* parent)
{
    FileChooserRequest request;
    request.kind = kind;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.overwritePrompt = kind == FileChooserKind_Save;
    request.mustExist = kind == FileChooserKind_Open;
    request.startFile = gArchive.GetFileName();
    request.startFolder = gSettings.GetDataDirectory();
    return ChooseFile(request, parent);
}

}

std::string ChooseArchiveToLoad(QWidget* parent)
{
    return Choose(FileChooserKind_Open, "Load Archive", cArchiveFilter, "kar", parent);
}

std::string ChooseArchiveToSave(QWidget* parent)
{
    return Choose(FileChooserKind_Save, "Save Archive", cArchiveFilter, "kar", parent);
}

std::string ChooseArchiveCsv(QWidget* parent)
{
    return Choose(FileChooserKind_Save, "Save Archive as CSV", "CSV File (*.csv)|*.csv", "csv", parent);
}
