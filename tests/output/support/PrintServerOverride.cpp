#include "support/PrintServerOverride.h"

#include <dlfcn.h>

namespace {

// Nothing to forget while no part of the process has loaded the print client (Qt's print support
// loads it on its first use); the headers of its library are not needed for its one call.
void ForgetPrintServer()
{
    void* client = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!client)
        return;
    using SetServer = void (*)(const char* server);
    if (auto setServer = reinterpret_cast<SetServer>(dlsym(client, "cupsSetServer")))
        setServer(nullptr);  // the next request reads CUPS_SERVER again
    dlclose(client);
}

}  // namespace

PrintServerOverride::PrintServerOverride(const std::string& socket)
{
    variables.emplace_back("CUPS_SERVER", socket.c_str());
    variables.emplace_back("PRINTER", nullptr);
    variables.emplace_back("LPDEST", nullptr);
    ForgetPrintServer();
}

PrintServerOverride::~PrintServerOverride()
{
    while (!variables.empty())
        variables.pop_back();
    ForgetPrintServer();
}
