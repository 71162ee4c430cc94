#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VantrelException;

// A folder of this process's own, made once, that is the application directory and the home.
const std::string& FuzzFolder();
// Replaces the file in the folder by the bytes; gives its path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);
// Whether the exception is a FileLoadException of that file kind.
bool IsLoadOf(const VantrelException& e, int16_t kind);
// Stops the run as a crash, naming what broke the promise: a failed check (a diagnostic dump was
// written) counts as well.
[[noreturn]] void Broken(const char* what);
void ExpectNoFailedCheck(int dumpsBefore);
