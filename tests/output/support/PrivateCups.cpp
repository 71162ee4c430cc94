/*
 * Runs a cupsd of the test's own in a temporary folder and drives it with the CUPS command line
 * clients. The constructor writes the configuration, points CUPS_SERVER at the socket, starts the
 * server and waits until it answers; a step that goes wrong leaves its reason in failure, which is
 * to be read before a queue is added. The queue methods and both waits go through Run, and the
 * destructor stops the server before it deletes the folder.
 */
#include "support/PrivateCups.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* cCupsd = "/usr/sbin/cupsd";

// A page description of a printer that takes PDF as it is: the jobs reach the file as PDF.
constexpr const char* cPdfPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFFILE.PPD"
*Manufacturer: "Test"
*Product: "(PDF File)"
*ModelName: "PDF File"
*ShortNickName: "PDF File"
*NickName: "PDF File"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)ppd";

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

PrivateCups::PrivateCups() {
    if (access(cCupsd, X_OK) != 0) {
        failure = "cupsd is not installed (package cups)";
        return;
    }
    // mkdtemp writes the chosen name over the six X, so this has to be a writable array.
    char name[] = "/tmp/vantrel-cups-XXXXXX";
    if (!mkdtemp(name)) {
        failure = "no temporary folder";
        return;
    }
    folder = std::string(name) + "/";
    // Run as root, cupsd hands the jobs to its own user, which must reach the folder.
    chmod(name, 0755);
    if (!WriteConfiguration()) {
        failure = "the configuration could not be written";
        return;
    }
    // Set before the first lpstat: Run's commands inherit CUPS_SERVER from this process and would
    // otherwise ask the system's own server.
    server.emplace(folder + "cups.sock");
    const std::string log = folder + "log/cupsd.out";
    // From here on server means this path, not the member set above.
    const std::string server = folder + "cupsd.conf", files = folder + "cups-files.conf";
    // -f keeps cupsd in the foreground, so pid stays that of the server itself, which
    // WaitUntilRunning and the destructor rely on.
    char* const arguments[] = {const_cast<char*>(cCupsd), const_cast<char*>("-f"), const_cast<char*>("-c"),
                               const_cast<char*>(server.c_str()), const_cast<char*>("-s"),
                               const_cast<char*>(files.c_str()), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    // pid has no defined value after a failed spawn. -1 marks that no server runs; the destructor
    // must not pass it to kill, where it means every process that may be signalled.
    if (posix_spawn(&pid, cCupsd, &output, nullptr, arguments, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&output);
    if (pid < 0 || !WaitUntilRunning(10))
        failure = "cupsd did not start: " + Log();
}

PrivateCups::~PrivateCups() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Once this returns the server has exited and no longer writes into the folder that is
        // removed next.
        waitpid(pid, nullptr, 0);
    }
    // folder is still empty when cupsd is missing or mkdtemp failed, and then there is nothing to
    // remove.
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

bool PrivateCups::WriteConfiguration() {
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out"})
        std::filesystem::create_directories(folder + sub);
    // The queues' files are written by cupsd's user, which is not the test's when it runs as root.
    chmod((folder + "out").c_str(), 0777);
    const group* own = getgrgid(getgid());
    std::ostringstream files;
    files << "ServerRoot " << folder << "\nRequestRoot " << folder << "spool\nCacheDir " << folder
          << "cache\nStateDir " << folder << "state\nTempDir " << folder << "tmp\nErrorLog " << folder
          << "log/error_log\nAccessLog " << folder << "log/access_log\nPageLog " << folder
          << "log/page_log\nPrintcap " << folder << "printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
          << "FileDevice Yes\nSystemGroup " << (own ? own->gr_name : "root") << "\n";
    // Everything is allowed: only this test reaches the socket.
    const std::string server = "Listen " + folder + "cups.sock\n" +
                               "LogLevel debug\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // Stops at the first file that fails, and the constructor then does not start cupsd.
    return WriteFile(folder + "cups-files.conf", files.str()) && WriteFile(folder + "cupsd.conf", server) &&
           WriteFile(folder + "pdf.ppd", cPdfPrinterPpd);
}

bool PrivateCups::WaitUntilRunning(int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitpid gives 0 while cupsd runs and its pid once it has exited, so a
        // server that dies at once is not waited for until the deadline.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        std::string output;
        if (Run("lpstat -r", &output) == 0 && output.find("is running") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool PrivateCups::AddQueue(const std::string& name) {
    // -E after -p enables the queue and lets it accept jobs; placed before -p, the same option
    // asks for encryption.
    return Run("lpadmin -p '" + name + "' -E -v 'file://" + OutputOf(name) + "' -P '" + folder + "pdf.ppd'") == 0;
}

bool PrivateCups::SetDefault(const std::string& name) {
    return Run("lpadmin -d '" + name + "'") == 0;
}

bool PrivateCups::Reject(const std::string& name) {
    return Run("cupsreject '" + name + "'") == 0;
}

bool PrivateCups::RemoveQueue(const std::string& name) {
    return Run("lpadmin -x '" + name + "'") == 0;
}

bool PrivateCups::WaitForOutput(const std::string& name, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Run puts error messages in here too, so only an lpstat that succeeds and says nothing
        // counts as a queue without jobs.
        std::string jobs;
        std::error_code error;
        if (Run("lpstat -o '" + name + "'", &jobs) == 0 && jobs.empty() &&
            std::filesystem::file_size(OutputOf(name), error) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string PrivateCups::Log() const {
    std::ifstream in(folder + "log/error_log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the command through the shell with stderr joined to stdout. Gives its exit status, 127 when
// the shell does not find it, or -1 when the pipe cannot be opened or a signal ended the shell;
// without a pipe, output is left as it was.
int PrivateCups::Run(const std::string& command, std::string* output) const {
    // The client's words in English, which the waits read.
    FILE* pipe = popen(("LC_ALL=C " + command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    std::array<char, 1024> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        text.append(chunk.data(), n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
