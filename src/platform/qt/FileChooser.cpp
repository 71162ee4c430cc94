#include "platform/qt/FileChooser.h"

#include <algorithm>
#include <filesystem>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/FileSystem.h"
#include "platform/qt/QtText.h"

namespace {

FileChooserScript& Script()
{
    static FileChooserScript script;
    return script;
}

// Qt parts the patterns of a filter with spaces where the stored form has ";".
QString QtPatterns(QString patterns) { return patterns.replace(';', ' ').simplified(); }

// Qt reads a filter's patterns from its last brackets, so a description that names its patterns
// names them in Qt's form.
QStringList QtFilters(const std::string& filter)
{
    const QStringList pieces = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QString description = pieces[i].trimmed();
        const QString pattern = QtPatterns(pieces[i + 1]);
        const qsizetype named = description.lastIndexOf('(');
        if (named >= 0 && description.endsWith(')') && QtPatterns(description.mid(named + 1).chopped(1)) == pattern)
            description = description.left(named).trimmed();
        filters << description + " (" + pattern + ")";
    }
    return filters;
}

namespace fs = std::filesystem;

// The path on this machine: a Windows one lies under the home folder, its drive's top being the home
// folder; a relative one lies where it is when it exists (a name given on the command line), else
// under the home folder.
fs::path LocalPath(const std::string& path, const fs::path& home)
{
    std::error_code error;
    if (IsWindowsPath(path)) {
        std::string local = path;
        std::replace(local.begin(), local.end(), '\\', '/');
        if (local.size() >= 2 && local[1] == ':')
            local.erase(0, 2);
        return home / fs::path(local).relative_path();
    }
    const fs::path given(path);
    if (given.is_absolute() || (!path.empty() && fs::exists(given, error)))
        return fs::absolute(given, error);
    return home / given;
}

// The extension a typed name takes under a filter in Qt's form: its first pattern's ("W (*.htm *.html)"
// gives "htm"), else, where that pattern names none ("*.*"), the fallback.
QString FilterSuffix(const QString& filter, const QString& fallback)
{
    const qsizetype open = filter.lastIndexOf('(');
    const QString first = open < 0 ? QString() : filter.mid(open + 1).section(' ', 0, 0).remove(')');
    const QString suffix = first.startsWith("*.") ? first.mid(2) : QString();
    return suffix.isEmpty() || suffix.contains('*') || suffix.contains('?') ? fallback : suffix;
}

// As the platform's own dialogs do, a typed name without an extension takes that of the filter
// shown, the one it opens on and each one the operator picks after.
void SuffixFromFilter(QFileDialog& dialog, const QString& fallback)
{
    const auto follow = [&dialog, fallback](const QString& filter) {
        dialog.setDefaultSuffix(FilterSuffix(filter, fallback));
    };
    follow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
}

void StartAt(QFileDialog& dialog, const FileChooserRequest& request)
{
    const std::string& path = request.startFile.empty() ? request.startFolder : request.startFile;
    dialog.setDirectory(QFile::decodeName(ChooserStartFolder(path).c_str()));
    if (!request.startFile.empty() && request.kind != FileChooserKind_Folder)
        dialog.selectFile(QFileInfo(QFile::decodeName(request.startFile.c_str())).fileName());
}

}

std::string ChooserStartFolder(const std::string& path)
{
    const fs::path home(HomeDirectory());
    fs::path folder = LocalPath(path, home).lexically_normal();
    std::error_code error;
    while (!fs::is_directory(folder, error)) {
        if (folder == folder.parent_path())
            return home.string();
        folder = folder.parent_path();
    }
    if (!folder.has_filename() && folder != folder.root_path())
        folder = folder.parent_path();
    return folder.string();
}

std::string QtFileFilter(const std::string& filter) { return QtFilters(filter).join(";;").toStdString(); }

void SetFileChooserScript(FileChooserScript script) { Script() = std::move(script); }

FileChooserRequest SaveFileRequest(const std::string& title, const std::string& filter, const std::string& suffix,
                                   const std::string& folder)
{
    FileChooserRequest request;
    request.kind = FileChooserKind_Save;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    request.overwritePrompt = true;
    request.startFolder = folder;
    return request;
}

FileChooserRequest OpenFileRequest(const std::string& title, const std::string& filter, const std::string& suffix,
                                   const std::string& folder)
{
    FileChooserRequest request = SaveFileRequest(title, filter, suffix, folder);
    request.kind = FileChooserKind_Open;
    request.overwritePrompt = false;
    request.mustExist = true;
    return request;
}

std::string ChooseFile(const FileChooserRequest& request, QWidget* parent)
{
    if (Script())
        return Script()(request);
    QFileDialog dialog(parent, QText(request.title));
    switch (request.kind) {
    case FileChooserKind_Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case FileChooserKind_Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        break;
    case FileChooserKind_Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    const QStringList filters = QtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.defaultSuffix.empty())
        SuffixFromFilter(dialog, QString::fromStdString(request.defaultSuffix));
    StartAt(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}
