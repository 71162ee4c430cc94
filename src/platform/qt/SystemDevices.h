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
// it where no printer is installed.
inline constexpr const char* cPdfFilePrinter = "PDF file";

// The installed printers' names (Windows-1252), as the print system lists them.
std::vector<std::string> InstalledPrinters();

// The print system's default printer, else the first installed printer; empty when none is installed.
std::string DefaultPrinterName();

// The desktop's monitors in the system's order (names and descriptions Windows-1252).
std::vector<DisplayDevice> DisplayDevices();

// Stand in for the system's lists (tests give their own); null restores the system's.
void SetPrinterListScript(std::function<std::vector<std::string>()> script);
void SetDisplayListScript(std::function<std::vector<DisplayDevice>()> script);
