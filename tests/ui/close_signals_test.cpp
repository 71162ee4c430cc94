#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "platform/CloseSignals.h"
#include "support/TempHome.h"

namespace {

constexpr int cAnswerWaitMs = 20000;

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// In single quotes for a shell.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The close child (tests/ui/child/close_child.cpp) run in the current home, talked to through its
// input and output: started by the test itself, or typed at the prompt of an interactive shell whose
// terminal is a pseudo-terminal of the test's.
class CloseChild {
public:
    explicit CloseChild(const std::string& meetingFile, const char* option = nullptr) : CloseChild()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childInput, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childOutput, STDOUT_FILENO);
        std::vector<char*> arguments{const_cast<char*>(VANTREL_CLOSE_CHILD), const_cast<char*>(meetingFile.c_str())};
        if (option)
            arguments.push_back(const_cast<char*>(option));
        arguments.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, VANTREL_CLOSE_CHILD, &actions, nullptr, arguments.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        CloseChildEnds();
    }
    ~CloseChild()
    {
        close(toChild);
        close(fromChild);
        if (terminal >= 0) {
            // A child that never got as far as its hang-up.
            if (const pid_t job = tcgetpgrp(terminal); job > 0 && job != shell) {
                kill(-job, SIGKILL);
                pid = job;
            }
            close(terminal);
        }
        if (shell > 0)
            waitpid(shell, nullptr, 0);
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // `bash -i` on a new pseudo-terminal, as a terminal window runs it, with the child typed in as its
    // foreground job. The child's input, output and errors are the test's, not the terminal.
    static CloseChild UnderAShell(const std::string& meetingFile) { return CloseChild(meetingFile, Shell{}); }

    // The terminal goes, as its window is closed: the shell passes the hang-up on to its job and ends,
    // and the kernel hangs up the job it left in the foreground as well.
    void CloseTheTerminal()
    {
        pid = tcgetpgrp(terminal);
        EXPECT_GT(pid, 0);
        EXPECT_NE(pid, shell) << "the child is the shell's foreground job";
        close(terminal);
        terminal = -1;
    }

    // The child's next line; empty when it ends or says nothing in time.
    std::string ReadLine()
    {
        std::string line;
        pollfd wait{fromChild, POLLIN, 0};
        char c;
        while (poll(&wait, 1, cAnswerWaitMs) == 1 && read(fromChild, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    bool SaysNothingFor(int milliseconds)
    {
        pollfd wait{fromChild, POLLIN, 0};
        return poll(&wait, 1, milliseconds) == 0;
    }
    void Answer(const std::string& answer)
    {
        const std::string line = answer + "\n";
        EXPECT_EQ(write(toChild, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    void Send(int signal) { EXPECT_EQ(kill(pid, signal), 0); }
    bool IsRunning() { return waitpid(pid, nullptr, WNOHANG) == 0; }
    // The signal that ended the child; 0 when it exited with status 0, -1 with another, -2 when it was
    // still running after the wait and was killed.
    int WaitForEnd()
    {
        if (shell > 0)
            waitpid(std::exchange(shell, -1), nullptr, 0);
        int status = 0;
        pid_t ended = 0;
        for (int wait = 0; wait < cAnswerWaitMs / 10 && (ended = waitpid(pid, &status, WNOHANG)) == 0; wait++)
            usleep(10'000);
        EXPECT_EQ(ended, pid);
        if (ended != pid)
            return -2;
        pid = -1;
        if (WIFSIGNALED(status))
            return WTERMSIG(status);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    }

    pid_t pid = -1;

private:
    struct Shell {};

    // The two pipes; every end is closed on exec, the child's ends are duplicated where it reads and writes.
    CloseChild()
    {
        // An answer to a child that has ended fails rather than ending the test.
        signal(SIGPIPE, SIG_IGN);
        int input[2], output[2];
        EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        childInput = input[0];
        toChild = input[1];
        fromChild = output[0];
        childOutput = output[1];
    }
    CloseChild(const std::string& meetingFile, Shell) : CloseChild()
    {
        // The child's ends and the test's errors stay open in the shell, which hands them to the child.
        const int errors = dup(STDERR_FILENO);
        for (int end : {childInput, childOutput})
            fcntl(end, F_SETFD, 0);
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(terminal, 0);
        EXPECT_EQ(grantpt(terminal), 0);
        EXPECT_EQ(unlockpt(terminal), 0);
        // The hang-up's end is the child's own: it comes back to the test when the shell is gone.
        EXPECT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A session of its own, whose controlling terminal is the first terminal it opens.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, ptsname(terminal), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
        char* arguments[] = {const_cast<char*>("bash"), const_cast<char*>("--norc"), const_cast<char*>("--noprofile"),
                             const_cast<char*>("--noediting"), const_cast<char*>("-i"), nullptr};
        EXPECT_EQ(posix_spawn(&shell, "/bin/bash", &actions, &attributes, arguments, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        const std::string command = Quoted(VANTREL_CLOSE_CHILD) + " " + Quoted(meetingFile) + " <&" +
                                    std::to_string(childInput) + " >&" + std::to_string(childOutput) + " 2>&" +
                                    std::to_string(errors) + "\n";
        EXPECT_EQ(write(terminal, command.data(), command.size()), static_cast<ssize_t>(command.size()));
        close(errors);
        CloseChildEnds();
    }

    void CloseChildEnds()
    {
        close(childInput);
        close(childOutput);
    }

    int childInput = -1;
    int childOutput = -1;
    int toChild = -1;
    int fromChild = -1;
    int terminal = -1;
    pid_t shell = -1;
};

// The close's two questions, each answered so, and the end that the signal, or one of the signals sent
// together, asked for.
void ExpectTheSaveQuestions(CloseChild& child, const std::string& answer, std::vector<int> signals,
                            const std::string& label)
{
    EXPECT_EQ(child.ReadLine(), "box Save the current Meeting?") << label;
    child.Answer(answer);
    EXPECT_EQ(child.ReadLine(), "box Save the current Archive?") << label;
    child.Answer(answer);
    std::vector<std::string> ends;
    for (int signal : signals)
        ends.push_back("closed by signal " + std::to_string(signal));
    EXPECT_THAT(ends, testing::Contains(child.ReadLine())) << label;
    EXPECT_EQ(child.WaitForEnd(), 0) << label;
}

// A home with settings, an archive with member 1 and a meeting that names the archive, all saved.
class CloseSignals : public testing::Test {
protected:
    CloseSignals()
    {
        gSettings = Settings();
        gSettings.Save();
        gArchive.New();
        gArchive.AddMember(ArchiveMember(1, "Alan Smith", 0, 255, 40, {}, 255, 255, 0, 0), true);
        gArchive.SaveAs(archiveFile.c_str());
        gMeeting.New(true);
        gMeeting.SetDescription("Club meeting");
        gMeeting.SetArchiveFileName(archiveFile.c_str());
        MeetingFile::SaveAs(gMeeting, meetingFile.c_str());
        ResetAll();
        savedMeeting = FileBytes(meetingFile);
        savedArchive = FileBytes(archiveFile);
    }
    ~CloseSignals() override
    {
        ResetAll();
        gSettings = Settings();
    }

    static void ResetAll()
    {
        gMeeting.Reset(false);
        gArchive.Reset(false);
    }
    void ExpectFilesAsTheyWere(const std::string& label)
    {
        EXPECT_EQ(FileBytes(meetingFile), savedMeeting) << label;
        EXPECT_EQ(FileBytes(archiveFile), savedArchive) << label;
    }
    // After a close answered so: "yes" saved both edits, "no" left the files as they were. The files
    // are put back for the next case.
    void ExpectTheAnswerKept(const std::string& answer, const std::string& label)
    {
        if (answer == "no") {
            ExpectFilesAsTheyWere(label);
            return;
        }
        gArchive.Load(archiveFile.c_str(), false);
        EXPECT_EQ(gArchive.GetMember(1).GetAbility(), 77) << label;
        MeetingFile::Load(gMeeting, meetingFile.c_str(), 0);
        EXPECT_STREQ(gMeeting.GetDescription(), "Edited At The Track") << label;
        ResetAll();
        std::ofstream(meetingFile, std::ios::binary) << savedMeeting;
        std::ofstream(archiveFile, std::ios::binary) << savedArchive;
    }
    std::string Trace() { return FileBytes(home.File("Vantrel_debug.txt")); }

    TempHome home;
    std::string archiveFile = home.File("members.kar");
    std::string meetingFile = home.File("club.kmt");
    std::string savedMeeting, savedArchive;
};

TEST_F(CloseSignals, EachSignalAsksToSaveAndKeepsTheAnswer)
{
    struct Case {
        int signal;
        const char* answer;
    };
    for (const Case& c : std::vector<Case>{{SIGTERM, "yes"}, {SIGTERM, "no"}, {SIGHUP, "yes"}, {SIGHUP, "no"},
                                           {SIGINT, "yes"}, {SIGINT, "no"}}) {
        const std::string label = std::string(strsignal(c.signal)) + ", " + c.answer;
        {
            CloseChild child(meetingFile);
            ASSERT_EQ(child.ReadLine(), "ready") << label;
            child.Send(c.signal);
            ExpectTheSaveQuestions(child, c.answer, {c.signal}, label);
        }
        ExpectTheAnswerKept(c.answer, label);
    }
}

// A terminal window closed under its shell hangs the program up twice within milliseconds: once passed
// on by the shell, once from the kernel to the job the shell left in the foreground. One close.
TEST_F(CloseSignals, ATerminalClosedUnderItsShellIsOneRequestToClose)
{
    for (const std::string answer : {"yes", "no"}) {
        {
            CloseChild child = CloseChild::UnderAShell(meetingFile);
            ASSERT_EQ(child.ReadLine(), "ready") << answer;
            child.CloseTheTerminal();
            ExpectTheSaveQuestions(child, answer, {SIGHUP}, answer);
        }
        ExpectTheAnswerKept(answer, answer);
    }
}

// A log-out or shutdown sends SIGTERM and SIGHUP one right after the other: one close, of whichever
// the program takes first.
TEST_F(CloseSignals, TermThenHangUpAtOnceAreOneRequestToClose)
{
    for (const std::string answer : {"yes", "no"}) {
        {
            CloseChild child(meetingFile);
            ASSERT_EQ(child.ReadLine(), "ready") << answer;
            child.Send(SIGTERM);
            child.Send(SIGHUP);
            ExpectTheSaveQuestions(child, answer, {SIGTERM, SIGHUP}, answer);
        }
        ExpectTheAnswerKept(answer, answer);
    }
}

// Ctrl+C pressed again once the question has stood a while: the user wants out now.
TEST_F(CloseSignals, ARepeatLaterWhileTheQuestionIsOpenEndsTheProgramAfterTheTrace)
{
    CloseChild child(meetingFile);
    ASSERT_EQ(child.ReadLine(), "ready");
    child.Send(SIGTERM);
    ASSERT_EQ(child.ReadLine(), "box Save the current Meeting?");
    // The first signal was caught before its question came.
    const auto asked = std::chrono::steady_clock::now();
    child.Send(SIGINT);
    EXPECT_TRUE(child.SaysNothingFor(300)) << "a repeat at once is the same request";
    EXPECT_TRUE(child.IsRunning());
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(::CloseSignals::cSameRequestMs));
    child.Send(SIGINT);
    EXPECT_EQ(child.WaitForEnd(), SIGINT);
    ExpectFilesAsTheyWere("late repeat");
    const std::string trace = Trace();
    EXPECT_NE(trace.find("Close asked by signal 15\n"), std::string::npos);
    EXPECT_TRUE(trace.ends_with("   Ended by signal 2\n")) << trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
}

TEST_F(CloseSignals, ACloseAskedWhileADialogIsOpenWaitsForItsAnswer)
{
    CloseChild child(meetingFile);
    ASSERT_EQ(child.ReadLine(), "ready");
    child.Answer("ask");
    ASSERT_EQ(child.ReadLine(), "box Go on?");
    child.Send(SIGHUP);
    // Once the program has read the signal.
    for (int wait = 0; wait < cAnswerWaitMs / 10; wait++) {
        if (Trace().find("Close asked by signal 1\n") != std::string::npos)
            break;
        usleep(10'000);
    }
    EXPECT_TRUE(child.SaysNothingFor(300)) << "nothing is asked over the open box";
    child.Answer("no");
    ExpectTheSaveQuestions(child, "no", {SIGHUP}, "after the box");
}

TEST_F(CloseSignals, APracticeRefusesEachCloseAndTheProgramGoesOn)
{
    CloseChild child(meetingFile, "practice");
    ASSERT_EQ(child.ReadLine(), "ready");
    for (int time = 0; time < 2; time++) {
        child.Send(SIGINT);
        EXPECT_EQ(child.ReadLine(), "box Please stop the race, countdown or practice first.") << time;
        // A repeat while the refusal is shown is the same request.
        child.Send(SIGINT);
        EXPECT_TRUE(child.SaysNothingFor(300)) << time;
        child.Answer("ok");
        EXPECT_EQ(child.ReadLine(), "answered") << time;
    }
    EXPECT_TRUE(child.SaysNothingFor(300));
    EXPECT_TRUE(child.IsRunning());
    ExpectFilesAsTheyWere("practice");
}

// A heat's end left its question waiting behind a display that answers late: the close tells it in its
// place, and once it is answered the close goes on to its own questions.
TEST_F(CloseSignals, ACloseTellsARacesWaitingBoxAndGoesOnOnceItIsAnswered)
{
    for (const std::string answer : {"yes", "no"}) {
        CloseChild child(meetingFile, "race box");
        ASSERT_EQ(child.ReadLine(), "ready") << answer;
        EXPECT_TRUE(child.SaysNothingFor(300)) << "the box waits for the display";
        child.Send(SIGTERM);
        EXPECT_EQ(child.ReadLine(), "box All Heats have now been run.") << answer;
        EXPECT_EQ(child.ReadLine(), "Do you wish to sort the Finals?") << answer;
        child.Answer(answer);
        if (answer == "yes") {
            EXPECT_EQ(child.ReadLine(), "sorting");
        }
        ExpectTheSaveQuestions(child, "no", {SIGTERM}, answer);
    }
}

// The spectator display's window, on the main window's screen, goes with the main window.
TEST_F(CloseSignals, ACloseWithTheSpectatorDisplayShownEndsTheProgram)
{
    CloseChild child(meetingFile, "display");
    ASSERT_EQ(child.ReadLine(), "ready");
    child.Send(SIGTERM);
    ExpectTheSaveQuestions(child, "no", {SIGTERM}, "display shown");
}

TEST_F(CloseSignals, AHangUpIgnoredFromTheStartStaysIgnored)
{
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &previous);
    CloseChild child(meetingFile);
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_EQ(child.ReadLine(), "ready");
    child.Send(SIGHUP);
    child.Send(SIGTERM);
    ExpectTheSaveQuestions(child, "no", {SIGTERM}, "the hang-up neither asked nor ended it");
}

}  // namespace
