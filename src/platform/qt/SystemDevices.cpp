#include "platform/qt/SystemDevices.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>

#include "platform/qt/QtText.h"

namespace {

std::function<std::vector<std::string>()> printerScript;
std::function<std::vector<DisplayDevice>()> displayScript;

// The monitor's maker and model when the system knows them, else its name.
std::string Description(const QScreen& screen)
{
    const QString model = (screen.manufacturer() + ' ' + screen.model()).trimmed();
    return ModelText(model.isEmpty() ? screen.name() : model + " (" + screen.name() + ')');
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
    for (const QScreen* screen : QGuiApplication::screens())
        devices.push_back({ModelText(screen->name()), Description(*screen)});
    return devices;
}

void SetPrinterListScript(std::function<std::vector<std::string>()> script) { printerScript = std::move(script); }

void SetDisplayListScript(std::function<std::vector<DisplayDevice>()> script) { displayScript = std::move(script); }
