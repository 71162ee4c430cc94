/*
 * Gives the process a numeric locale with a decimal comma and later puts the old one back. The
 * constructor tries installed locales first, then has localedef compile a small one and points
 * LOCPATH at it. Both the locale and the environment belong to the whole process, so other threads
 * must not be formatting numbers or reading the environment meanwhile.
 */
#include "CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* cCompiledName = "comma";

// Only the numbers: a comma as the decimal mark, points between thousands.
constexpr const char* cNumericSource = "LC_NUMERIC\n"
                                       "decimal_point \"<U002C>\"\n"
                                       "thousands_sep \"<U002E>\"\n"
                                       "grouping 3;3\n"
                                       "END LC_NUMERIC\n";

// True when the program started and exited by itself. Other exit codes pass; 127 is what the child
// returns when exec fails.
bool Run(const char* program, const std::string& source, const std::string& output)
{
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        execlp(program, program, "-c", "-i", source.c_str(), "-f", "ANSI_X3.4-1968", output.c_str(),
               static_cast<char*>(nullptr));
        // Skips the exit handlers and buffered output copied from the parent, which exit would run
        // and flush a second time.
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

}  // namespace

CommaLocale::CommaLocale()
{
    // A null name only asks. The answer is copied because a later setlocale may overwrite it.
    previousLocale = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            active = true;
            return;
        }
    active = CompileIntoTemporaryFolder();
}

bool CommaLocale::CompileIntoTemporaryFolder()
{
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vantrel-locale-XXXXXX";
    // Fills in the X's in place. The folder is recorded only on success, so an empty one tells the
    // destructor that there is nothing to undo.
    if (!mkdtemp(pattern.data()))
        return false;
    folder = pattern;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // localedef reads it.
    std::ofstream(folder + "/numeric") << cNumericSource;
    // localedef warns about the categories left out and writes the locale all the same.
    Run("localedef", folder + "/numeric", folder + "/" + cCompiledName);
    const char* localePath = getenv("LOCPATH");
    // Tells an unset variable from an empty one, which the destructor restores differently.
    hadLocalePath = localePath != nullptr;
    previousLocalePath = localePath ? localePath : "";
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, cCompiledName) != nullptr;
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_NUMERIC, previousLocale.c_str());
    if (folder.empty())
        return;
    if (hadLocalePath)
        setenv("LOCPATH", previousLocalePath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    // With an error code the removal reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
