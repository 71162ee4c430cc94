/*
 * Builds a RecordWriter, refusing a null file before any field is written.
 */
#include "model/records/RecordWriter.h"

#include "runtime/errors/Exceptions.h"

RecordWriter::RecordWriter(RecordOutput* file, int16_t fileKind) : file(file), fileKind(fileKind)
{
    if (!file)
        throw FileSaveException("", fileKind);
}
