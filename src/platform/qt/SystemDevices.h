#pragma once

#include <functional>
#include <string>
#include <vector>

// One monitor of the desktop as a settings list shows it: the name the spectator display opens it
// by, and a description for the operator.
struct DisplayDevice {
    std::string name;
    std::string description;
};

// The printer that writes each job as a PDF file (SystemPrintJobSource): the list of printers offers
// it where no printer is installed, and a first start there chooses it.
inline constexpr const char* cPdfFilePrinter = "PDF file";

// The installed printers' names (Windows-1252), as the print system lists them.
std::vector<std::string> InstalledPrinters();

// The print system's default printer, else the first installed printer, else the "PDF file" printer,
// so that a first start on a PC without a printer still prints.
std::string DefaultPrinterName();

// The desktop's monitors in the system's order (names and descriptions Windows-1252).
std::vector<DisplayDevice> DisplayDevices();

// Stand in for the system's lists (tests give their own); null restores the system's.
void SetPrinterListScript(std::function<std::vector<std::string>()> script);
void SetDisplayListScript(std::function<std::vector<DisplayDevice>()> script);
