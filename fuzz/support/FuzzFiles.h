#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VantrelException;

// A folder of this process's own in $TMPDIR (else /tmp), made once, that is the application directory
// and the home; it goes when the run ends, and stays, with the trace in it, when a finding ends it.
const std::string& FuzzFolder();
// At the start of each input: the folder, and a trace that holds only this input's lines.
void StartInput();
// Replaces the file in the folder by the bytes; gives its path. Starts the input.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);
// Whether the exception is a FileLoadException of that file kind.
bool IsLoadOf(const VantrelException& e, int16_t kind);
// Stops the run as a crash, naming what broke the promise: a failed check (a diagnostic dump was
// written) counts as well.
[[noreturn]] void Broken(const char* what);
void ExpectNoFailedCheck(int dumpsBefore);
