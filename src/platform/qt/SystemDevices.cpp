/*
 * Lists printers and monitors for the settings, in the model's Windows-1252 text. Each list comes
 * from its script when one is set, else from Qt. The scripts are plain globals without a lock, so
 * setting one must not overlap a call that reads it.
 */
#include "platform/qt/SystemDevices.h"

#include <QPrinterInfo>
#include <QScreen>

#include "platform/qt/QtText.h"
#include "platform/qt/ScreenNames.h"

namespace {

std::function<std::vector<std::string>()> printerScript;
std::function<std::vector<DisplayDevice>()> displayScript;

// The monitor's maker and model when the system knows them, else its name.
std::string Description(const QScreen& screen, const QString& name)
{
    // The trim drops the joining space when maker or model is missing, and leaves nothing when
    // both are. Maker "A", model "B" and name "DP-1" give "A B (DP-1)".
    const QString model = (screen.manufacturer() + ' ' + screen.model()).trimmed();
    return ModelText(model.isEmpty() ? name : model + " (" + name + ')');
}

}  // namespace

std::vector<std::string> InstalledPrinters()
{
    if (printerScript)
        return printerScript();
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(ModelText(name));
    return names;
}

std::string DefaultPrinterName()
{
    // The system's default is asked first, even while a printer script is set; the script counts
    // only when there is no default.
    if (const QString name = QPrinterInfo::defaultPrinterName(); !name.isEmpty())
        return ModelText(name);
    const std::vector<std::string> installed = InstalledPrinters();
    return installed.empty() ? std::string(cPdfFilePrinter) : installed.front();
}

std::vector<DisplayDevice> DisplayDevices()
{
    if (displayScript)
        return displayScript();
    std::vector<DisplayDevice> devices;
    for (const auto& [screen, name] : NamedScreens()) {
        const QString text = QString::fromStdString(name);
        devices.push_back({ModelText(text), Description(*screen, text)});
    }
    return devices;
}

void SetPrinterListScript(std::function<std::vector<std::string>()> script) { printerScript = std::move(script); }

void SetDisplayListScript(std::function<std::vector<DisplayDevice>()> script) { displayScript = std::move(script); }
