#pragma once

#include <cstdio>
#include <functional>

// Sections of a dump that upper layers write; each registers its writer at start-up.
enum DumpSection { DumpSection_Settings, DumpSection_RaceTimer, DumpSection_Printer, DumpSection_TimingHardware };

// An empty writer removes the section.
void SetDumpSection(DumpSection section, std::function<void(FILE*)> writer);
// Writes the section when a writer is registered.
void WriteDumpSection(DumpSection section, FILE* file);
