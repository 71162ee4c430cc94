/*
 * Builds folders, files and links that imitate the USB device list under sys and the device nodes
 * under dev, all below one fresh temporary folder. Plug and Unplug change that tree on disk at
 * once, so a search given Roots sees devices come and go.
 */
#include "FakeUsbTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

FakeUsbTree::FakeUsbTree() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-usb-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern, which is why root is taken from it
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root = pattern;
    fs::create_directories(root + "/sys");
    fs::create_directories(root + "/dev");
}

FakeUsbTree::~FakeUsbTree() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root, ignored);
}

void FakeUsbTree::Plug(const std::string& name, const std::string& product, const std::string& node,
                       const std::string& target, Driver driver) {
    const fs::path device = fs::path(root) / "sys" / name;
    const std::string interfaceName = name + ":1.0";
    fs::create_directories(device / interfaceName);
    std::ofstream(device / "product") << product << "\n";
    // sysfs lists the interfaces beside the devices too; they have no description of their own.
    fs::create_directory_symlink(fs::path(name) / interfaceName, fs::path(root) / "sys" / interfaceName);
    if (node.empty()) return;
    fs::path tty = device / interfaceName;
    // For device "1-2" the node folder becomes 1-2/1-2:1.0/ttyUSB0 with UsbSerial, and
    // 1-2/1-2:1.0/tty/ttyACM0 with Acm.
    if (driver == Driver::Acm) tty /= "tty";
    fs::create_directories(tty / node);
    if (!target.empty()) fs::create_symlink(target, fs::path(root) / "dev" / node);
}

void FakeUsbTree::Unplug(const std::string& name, const std::string& node) {
    fs::remove_all(fs::path(root) / "sys" / name);
    // The interface link lies beside the device folder, so it outlives the folder's removal and
    // has to go by itself.
    fs::remove(fs::path(root) / "sys" / (name + ":1.0"));
    if (!node.empty()) fs::remove(fs::path(root) / "dev" / node);
}
