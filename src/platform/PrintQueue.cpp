/*
 * Runs lpstat for one queue, collects its standard output through a pipe and searches that text
 * for the refusal phrase. Any failure on the way leaves the text empty, which counts as accepting.
 */
#include "platform/PrintQueue.h"

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// lpstat's output in English whatever the user's language, the rest of the environment kept.
std::vector<char*> EnglishEnvironment(std::vector<std::string>& storage)
{
    // LC_ALL overrides LANG and the other LC_ variables, so those may stay.
    for (char** variable = environ; *variable; ++variable)
        if (strncmp(*variable, "LC_ALL=", 7) != 0 && strncmp(*variable, "LANGUAGE=", 9) != 0)
            storage.emplace_back(*variable);
    storage.emplace_back("LC_ALL=C");
    // Pointers are taken only once storage is complete, since growth may move the strings; storage
    // must outlive their use.
    std::vector<char*> pointers;
    for (std::string& variable : storage)
        pointers.push_back(variable.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What lpstat -a says of the queue; empty when it cannot be run.
std::string AcceptanceText(const std::string& queue)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = queue;
    char command[] = "lpstat", option[] = "-a";
    char* arguments[] = {command, option, name.data(), nullptr};
    std::vector<std::string> storage;
    std::vector<char*> environment = EnglishEnvironment(storage);
    pid_t child;
    const bool started = posix_spawnp(&child, command, &actions, nullptr, arguments, environment.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or read would never see the end of the
    // output.
    close(output[1]);
    std::string text;
    char chunk[512];
    for (ssize_t n; started && (n = read(output[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    close(output[0]);
    // Waiting comes after the pipe is drained, as a child blocked on a full pipe would never exit;
    // it also reaps the child.
    if (started)
        waitpid(child, nullptr, 0);
    return text;
}

}  // namespace

bool PrintQueueAcceptsJobs(const std::string& queue)
{
    return AcceptanceText(queue).find(" not accepting requests") == std::string::npos;
}
