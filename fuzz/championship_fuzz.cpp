// The championship file: a load ends loaded (the archive it names may raise its own error) or in the
// championship's FileLoadException with nothing loaded.
#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteInput("input.kch", data, size);
    int dumps = DumpsWritten();
    try {
        gChampionship.Load(path.c_str(), false);
        if (!gChampionship.IsLoaded())
            Broken("a loaded championship is not loaded");
    } catch (const VantrelException& e) {
        bool archive = IsLoadOf(e, FileKind_Archive);
        if (archive ? !gChampionship.IsLoaded() : !IsLoadOf(e, FileKind_Championship) || gChampionship.IsLoaded())
            Broken("a refused championship left the wrong state");
    }
    if (gChampionship.IsLoaded()) {
        RecordOutput out;
        gChampionship.WriteRecord(&out);
    }
    ExpectNoFailedCheck(dumps);
    gChampionship.Reset(false);
    gArchive.Reset(false);
    return 0;
}
