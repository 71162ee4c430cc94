/*
 * Puts a link between the COM variable and the real device, so a test can swap or remove the
 * device while the port's path stays the same. PlugInto replaces the link and Unplug deletes it.
 */
#include "PluggedLine.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

std::string NewFolder() {
    char name[] = "/tmp/vantrel-line-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no folder for the line");
    return name;
}

}  // namespace

PluggedLine::PluggedLine(int comNumber)
    : folder(NewFolder()),
      link(folder + "/com"),
      variable("VANTREL_COM" + std::to_string(comNumber)),
      com(comNumber, link) {}

PluggedLine::~PluggedLine() {
    Unplug();
    // rmdir removes only an empty folder, so the link has to be gone first.
    rmdir(folder.c_str());
}

void PluggedLine::PlugInto(const std::string& device) {
    // Made beside and renamed over, so that an opener never finds the link missing.
    const std::string next = link + ".next";
    // A leftover ".next" would make symlink fail, since it does not replace an existing name.
    unlink(next.c_str());
    if (symlink(device.c_str(), next.c_str()) != 0 || rename(next.c_str(), link.c_str()) != 0) {
        throw std::runtime_error("cannot plug the line in");
    }
    setenv(variable.c_str(), link.c_str(), 1);
}

void PluggedLine::Unplug() { unlink(link.c_str()); }
