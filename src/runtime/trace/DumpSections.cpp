/*
 * Keeps one writer function for each dump section in a table under a mutex; registering replaces a
 * slot, and a dump calls a copy of it.
 */
#include "runtime/trace/DumpSections.h"

#include <mutex>

namespace {
constexpr int cSectionCount = DumpSection_TimingHardware + 1;

struct Sections {
    std::mutex lock;
    std::function<void(FILE*)> writers[cSectionCount];
};

// Never destroyed: owners remove their sections while the program's globals are torn down.
Sections& State()
{
    static auto* sections = new Sections;
    return *sections;
}
}

void SetDumpSection(DumpSection section, std::function<void(FILE*)> writer)
{
    Sections& sections = State();
    std::lock_guard<std::mutex> guard(sections.lock);
    sections.writers[section] = std::move(writer);
}

void WriteDumpSection(DumpSection section, FILE* file)
{
    std::function<void(FILE*)> writer;
    {
        Sections& sections = State();
        std::lock_guard<std::mutex> guard(sections.lock);
        // Copied under the lock and called after its release, so a slow writer, or one that sets a
        // section itself, does not block on this lock.
        writer = sections.writers[section];
    }
    if (writer && file)
        writer(file);
}
