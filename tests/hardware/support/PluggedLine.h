#pragma once

#include <string>

#include "PseudoTerminal.h"

// A serial line that is pulled and plugged back in: COM number leads, through VANTREL_COM1 to
// VANTREL_COM4, to a link in a folder of its own, which the test points at one device after another,
// as an adapter that comes back under its old name. Made before the simulators it points at.
class PluggedLine {
public:
    explicit PluggedLine(int comNumber);
    ~PluggedLine();
    PluggedLine(const PluggedLine&) = delete;
    PluggedLine& operator=(const PluggedLine&) = delete;

    // The link leads to device, and the COM port to the link again (a simulator points the port at
    // its own terminal when it is made).
    void PlugInto(const std::string& device);
    // No device behind the link: opening it fails, as for an adapter that was pulled.
    void Unplug();

private:
    std::string folder;
    std::string link;
    std::string variable;
    ComPortOverride com;
};
