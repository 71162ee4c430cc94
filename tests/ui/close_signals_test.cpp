#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/Settings.h"
#include "support/TempHome.h"

namespace {

constexpr int cAnswerWaitMs = 20000;

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The close child (tests/ui/child/close_child.cpp) run in the current home, talked to through its
// input and output.
class CloseChild {
public:
    explicit CloseChild(const std::string& meetingFile, const char* option = nullptr)
    {
        // An answer to a child that has ended fails rather than ending the test.
        signal(SIGPIPE, SIG_IGN);
        int input[2], output[2];
        EXPECT_EQ(pipe(input), 0);
        EXPECT_EQ(pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        for (int end : {input[0], input[1], output[0], output[1]})
            posix_spawn_file_actions_addclose(&actions, end);
        std::vector<char*> arguments{const_cast<char*>(VANTREL_CLOSE_CHILD), const_cast<char*>(meetingFile.c_str())};
        if (option)
            arguments.push_back(const_cast<char*>(option));
        arguments.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, VANTREL_CLOSE_CHILD, &actions, nullptr, arguments.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        toChild = input[1];
        fromChild = output[0];
    }
    ~CloseChild()
    {
        close(toChild);
        close(fromChild);
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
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
    // The signal that ended the child; 0 when it exited with status 0, -1 with another.
    int WaitForEnd()
    {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        pid = -1;
        if (WIFSIGNALED(status))
            return WTERMSIG(status);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    }

    pid_t pid = -1;

private:
    int toChild = -1;
    int fromChild = -1;
};

// The close's two questions, each answered so, and the end the signal asked for.
void ExpectTheSaveQuestions(CloseChild& child, const std::string& answer, int signal, const std::string& label)
{
    EXPECT_EQ(child.ReadLine(), "box Save the current Meeting?") << label;
    child.Answer(answer);
    EXPECT_EQ(child.ReadLine(), "box Save the current Archive?") << label;
    child.Answer(answer);
    EXPECT_EQ(child.ReadLine(), "closed by signal " + std::to_string(signal)) << label;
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
            ExpectTheSaveQuestions(child, c.answer, c.signal, label);
        }
        if (std::string(c.answer) == "no") {
            ExpectFilesAsTheyWere(label);
            continue;
        }
        gArchive.Load(archiveFile.c_str(), false);
        EXPECT_EQ(gArchive.GetMember(1).GetAbility(), 77) << label;
        MeetingFile::Load(gMeeting, meetingFile.c_str(), 0);
        EXPECT_STREQ(gMeeting.GetDescription(), "Edited At The Track") << label;
        ResetAll();
        // The next case starts from the files as they were.
        std::ofstream(meetingFile, std::ios::binary) << savedMeeting;
        std::ofstream(archiveFile, std::ios::binary) << savedArchive;
    }
}

TEST_F(CloseSignals, ASecondSignalWhileTheQuestionIsOpenEndsTheProgramAfterTheTrace)
{
    CloseChild child(meetingFile);
    ASSERT_EQ(child.ReadLine(), "ready");
    child.Send(SIGTERM);
    ASSERT_EQ(child.ReadLine(), "box Save the current Meeting?");
    child.Send(SIGTERM);
    EXPECT_EQ(child.WaitForEnd(), SIGTERM);
    ExpectFilesAsTheyWere("second signal");
    EXPECT_NE(FileBytes(home.File("Vantrel_debug.txt")).find("Close asked by signal 15\n"), std::string::npos);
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
        if (FileBytes(home.File("Vantrel_debug.txt")).find("Close asked by signal 1\n") != std::string::npos)
            break;
        usleep(10'000);
    }
    EXPECT_TRUE(child.SaysNothingFor(300)) << "nothing is asked over the open box";
    child.Answer("no");
    ExpectTheSaveQuestions(child, "no", SIGHUP, "after the box");
}

TEST_F(CloseSignals, APracticeRefusesEachCloseAndTheProgramGoesOn)
{
    CloseChild child(meetingFile, "practice");
    ASSERT_EQ(child.ReadLine(), "ready");
    for (int time = 0; time < 2; time++) {
        child.Send(SIGINT);
        EXPECT_EQ(child.ReadLine(), "box Please stop the race, countdown or practice first.") << time;
        child.Answer("ok");
        EXPECT_EQ(child.ReadLine(), "answered") << time;
    }
    // A third while the refusal is shown ends it.
    child.Send(SIGINT);
    EXPECT_EQ(child.ReadLine(), "box Please stop the race, countdown or practice first.");
    child.Send(SIGINT);
    EXPECT_EQ(child.WaitForEnd(), SIGINT);
    ExpectFilesAsTheyWere("practice");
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
    ExpectTheSaveQuestions(child, "no", SIGTERM, "the hang-up neither asked nor ended it");
}

}  // namespace
