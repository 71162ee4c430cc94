/*
 * Prints the current thread's chain of callers as module offsets, and turns a single code address
 * into such an offset. Dump collects return addresses with backtrace, looks up the symbol for each
 * with dladdr1, and lets dl_iterate_phdr call FindSegment to place the address in a loaded
 * segment. No state is kept between calls.
 */
#include "runtime/system/StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <string>

#include "platform/FileSystem.h"

namespace {

constexpr int cMaxFunctions = 16;

// Where a code address lies: its module and, within it, the 1-based loadable segment and the offset into it.
struct CodePlace {
    uintptr_t address;
    std::string module;
    uint32_t section = 0;
    uint32_t offset = 0;
};

// Called once for each loaded module; returning 1 ends the walk and becomes the result of
// dl_iterate_phdr, 0 goes on to the next module.
int FindSegment(dl_phdr_info* info, size_t, void* data)
{
    auto* place = static_cast<CodePlace*>(data);
    uint32_t section = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        // Only loadable headers count: if the first header is of another kind and two loadable
        // ones follow, the last is section 2.
        section++;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        // The size in memory exceeds the size in the file when the segment ends in zero-filled
        // data.
        uintptr_t size = header.p_memsz > header.p_filesz ? header.p_memsz : header.p_filesz;
        if (place->address >= start && place->address < start + size) {
            place->section = section;
            // With a segment starting at 0x401000, address 0x401234 gives offset 0x234.
            place->offset = static_cast<uint32_t>(place->address - start);
            // The loader lists the main program under an empty name, so its path is asked for
            // separately.
            place->module = info->dlpi_name[0] ? info->dlpi_name : ExecutablePath();
            return 1;
        }
    }
    return 0;
}

std::string FunctionName(const char* symbol)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    // Names that are not mangled C++, such as those of C functions, fail to demangle and are shown
    // as they are.
    std::string name = status == 0 && demangled ? demangled : symbol;
    // The demangler allocates its result with malloc; freeing null after a failure does nothing.
    free(demangled);
    return name;
}

}  // namespace

void StackTrace::Dump(FILE* file)
{
    if (!file)
        return;
    fprintf(file, "\n---- Stack Trace ----\n\n");
    fprintf(file, "   Address       Section       Offset        Module\n");
    void* frames[cMaxFunctions + 1];
    int count = backtrace(frames, cMaxFunctions + 1);
    const void* firstModule = nullptr;
    // Frame 0 lies in this function; each return address less one lies in its caller's call.
    for (int i = 1; i < count; i++) {
        // When a call is the last instruction of a function, its return address already lies past
        // the function's end, so stepping back one byte keeps the lookup in the right one.
        const char* code = static_cast<const char*>(frames[i]) - 1;
        Dl_info info{};
        void* symbolEntry = nullptr;
        if (!dladdr1(code, &info, &symbolEntry, RTLD_DL_SYMENT) ||
            (firstModule && info.dli_fbase != firstModule))
            break;
        firstModule = info.dli_fbase;
        // The nearest exported symbol names the function only when the code lies within it.
        const auto* symbol = static_cast<const ElfW(Sym)*>(symbolEntry);
        bool named = info.dli_saddr && symbol && code < static_cast<const char*>(info.dli_saddr) + symbol->st_size;
        // A named frame is shown by its function's start, an unnamed one by the address inside the
        // call.
        CodePlace place{reinterpret_cast<uintptr_t>(named ? info.dli_saddr : code), {}};
        if (!dl_iterate_phdr(FindSegment, &place))
            break;
        uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
        std::string module = named ? place.module + " (" + FunctionName(info.dli_sname) + ")" : place.module;
        fprintf(file, "   0x%08X    0x%08X    0x%08X    %s\n", static_cast<uint32_t>(place.address - base),
                place.section, place.offset, module.c_str());
    }
    fprintf(file, "\n");
}

uint32_t StackTrace::CodeOffset(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return 0;
    // Stays the same between runs of one build, although the module may be loaded elsewhere each
    // time.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase));
}
