#include "support/FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "runtime/errors/Exceptions.h"
#include "runtime/system/ApplicationInfo.h"
#include "runtime/trace/CheckAssertion.h"

const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/vantrel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            Broken("no temporary folder");
        std::string path = pattern + "/";
        setenv("VANTREL_HOME", path.c_str(), 1);
        setenv("HOME", path.c_str(), 1);
        ApplicationInfo::ResetApplicationDirectory();
        return path;
    }();
    return folder;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = FuzzFolder() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return path;
}

bool IsLoadOf(const VantrelException& e, int16_t kind)
{
    auto* load = dynamic_cast<const FileLoadException*>(&e);
    return load && load->GetFileKind() == kind;
}

void Broken(const char* what)
{
    fprintf(stderr, "broken promise: %s\n", what);
    abort();
}

void ExpectNoFailedCheck(int dumpsBefore)
{
    if (DumpsWritten() != dumpsBefore)
        Broken("a check failed");
}
