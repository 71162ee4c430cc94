#include "model/records/RecordReader.h"

#include "runtime/errors/Exceptions.h"

void RecordReader::Fail() const
{
    throw FileLoadException("", fileKind);
}
