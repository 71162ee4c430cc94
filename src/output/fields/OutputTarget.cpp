/*
 * Describes a report's destination; the constructor and SetFileName both copy the name into the
 * fixed buffer.
 */
#include "output/fields/OutputTarget.h"

#include "runtime/helpers/TextFunctions.h"

OutputTarget::OutputTarget(uint8_t kind, const char* fileName, uint8_t copies) : kind(kind), copies(copies) {
    SetFileName(fileName);
}

void OutputTarget::SetFileName(const char* name) {
    SafeStrCopy(fileName, name, cFileNameSize);
}
