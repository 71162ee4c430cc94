#pragma once

#include <cstdint>

enum OutputKind : uint8_t {
    OutputKind_Printer = 0,
    OutputKind_Html = 2,
    OutputKind_Csv = 3,
};

// Where one report goes: the printer (the name is not used), an HTML file or a CSV file.
struct OutputTarget {
    static constexpr int cFileNameSize = 1025;

    // A null name leaves the name empty.
    explicit OutputTarget(uint8_t kind, const char* fileName = nullptr, uint8_t copies = 1);
    void SetFileName(const char* name);

    uint8_t kind;
    char fileName[cFileNameSize] = {};
    uint8_t copies;
};
