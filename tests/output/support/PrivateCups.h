#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "support/PrintServerOverride.h"

// A print server of the test's own: cupsd with its configuration, spool, logs and socket in a
// temporary folder, reached through CUPS_SERVER (PRINTER and LPDEST unset, PrintServerOverride)
// while it lives. Each queue takes PDF and writes every job into its own file in the folder.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the server runs; else why not (no cupsd installed, it did not start).
    const std::string& Failure() const { return failure; }

    // Adds an enabled queue named so (lpadmin); true when it was added.
    bool AddQueue(const std::string& name);
    bool SetDefault(const std::string& name);
    // Makes the queue refuse new jobs (cupsreject).
    bool Reject(const std::string& name);
    // Takes the queue out of the server (lpadmin -x), as when a printer is uninstalled.
    bool RemoveQueue(const std::string& name);
    // The file the queue writes its jobs into.
    std::string OutputOf(const std::string& name) const { return folder + "out/" + name + ".pdf"; }
    // Waits up to the deadline until the queue holds no job and its file is written.
    bool WaitForOutput(const std::string& name, int seconds) const;
    // The server's error log, to show why a job went wrong.
    std::string Log() const;

private:
    bool WriteConfiguration();
    bool WaitUntilRunning(int seconds) const;
    // Runs the client command against the server; gives its exit status and output.
    int Run(const std::string& command, std::string* output = nullptr) const;

    std::string folder;
    std::string failure;
    pid_t pid = -1;
    std::optional<PrintServerOverride> server;
};
