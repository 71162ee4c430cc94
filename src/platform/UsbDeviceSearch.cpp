#include "platform/UsbDeviceSearch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t cMaxDescription = 1000;

std::string ReadDescription(const fs::path& device) {
    std::ifstream file(device / "product", std::ios::binary);
    std::string text(cMaxDescription, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

// The entries of a folder by name, so that the search goes the same way every time; none on failure.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool IsTtyNode(const std::string& name) { return name.size() > 3 && name.compare(0, 3, "tty") == 0; }

// The tty an interface's driver exposes: a "ttyUSB0" entry of its own, or one inside its "tty" folder.
std::string TtyOfInterface(const fs::path& interface) {
    for (const fs::path& entry : SortedEntries(interface)) {
        std::string name = entry.filename().string();
        if (IsTtyNode(name)) return name;
        if (name == "tty") {
            for (const fs::path& node : SortedEntries(entry)) {
                if (IsTtyNode(node.filename().string())) return node.filename().string();
            }
        }
    }
    return "";
}

// A device's interfaces are the folders named after it with ":<configuration>.<interface>".
std::string TtyOfDevice(const fs::path& device) {
    const std::string prefix = device.filename().string() + ":";
    for (const fs::path& entry : SortedEntries(device)) {
        if (entry.filename().string().compare(0, prefix.size(), prefix) != 0) continue;
        std::string node = TtyOfInterface(entry);
        if (!node.empty()) return node;
    }
    return "";
}

}  // namespace

std::string FindUsbSerialDevice(const char* descriptionPart, const UsbDeviceRoots& roots) {
    for (const fs::path& device : SortedEntries(roots.sysfs)) {
        if (ReadDescription(device).find(descriptionPart) == std::string::npos) continue;
        std::string node = TtyOfDevice(device);
        return node.empty() ? "" : roots.dev + "/" + node;
    }
    return "";
}
