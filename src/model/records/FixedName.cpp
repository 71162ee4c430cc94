/*
 * Edits, writes and reads a name of N bytes, reporting false after a change and true after file
 * traffic, though only for held objects.
 */
#include "model/records/FixedName.h"

#include <cstring>

#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"

template <size_t N, class Use>
FixedName<N, Use>::FixedName()
{
    QuietConstruction quiet(notifier);
    Clear();
}

template <size_t N, class Use>
void FixedName<N, Use>::Clear()
{
    memset(text, 0, N);
    Notify(false);
}

template <size_t N, class Use>
void FixedName<N, Use>::Set(const char* newText)
{
    char bounded[N];
    // Cut before comparing, so an overlong text whose kept part matches the stored name counts as
    // unchanged.
    SafeStrCopy(bounded, newText ? newText : "", N);
    if (strcmp(bounded, text) == 0)
        return;
    // Bytes after the terminator keep what they held, as the stored texts always have.
    memcpy(text, bounded, strlen(bounded) + 1);
    Notify(false);
}

template <size_t N, class Use>
void FixedName<N, Use>::WriteRecord(RecordOutput* file) const
{
    RecordWriter writer(file, FileKind_Archive);
    writer.U32(N);
    // Leftovers behind the terminator are written too: "Anna" set over "Roberts" still carries
    // "ts".
    writer.Bytes(text, N);
    Notify(true);
}

template <size_t N, class Use>
uint32_t FixedName<N, Use>::ReadRecord(RecordInput* file)
{
    RecordReader reader(file, FileKind_Archive);
    reader.Text(text, N);
    uint32_t size = reader.Finish();
    Notify(true);
    return size;
}

// The member bodies are visible only here, so a new use needs its own line to link.
template class FixedName<13, CarMakeNameUse>;
template class FixedName<13, MemberTypeNameUse>;
template class FixedName<21, ArchiveClassNameUse>;
