/*
 * Raises the load error for RecordReader, with an empty file name.
 */
#include "model/records/RecordReader.h"

#include "runtime/errors/Exceptions.h"

void RecordReader::Fail(int16_t fileKind)
{
    throw FileLoadException("", fileKind);
}
