#include "model/records/RecordReader.h"

#include "runtime/Exceptions.h"

void RecordReader::Fail() const
{
    throw FileLoadException("", fileKind);
}
