/*
 * Checks that saving a file is all or nothing. SaveFile is given a target path, a file kind and a
 * callback that writes the content; the tests let the callback succeed or throw, then compare the
 * target's bytes and count what else lies in the folder. SafeFileWriter is also used directly, and
 * dropped without a commit. The last test plants temporary files under process numbers known to be
 * dead or alive, to pin down which ones a save may delete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/records/RecordWriter.h"
#include "model/records/SafeFileWriter.h"
#include "runtime/errors/Exceptions.h"
#include "support/TempHome.h"

namespace {

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files of the folder other than the debug trace that exceptions write.
size_t FilesIn(const std::string& folder)
{
    // Each comparison yields 0 or 1, so the sum counts the entries whose name differs from the
    // trace.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename() != "Vantrel_debug.txt";
    return count;
}

TEST(SafeFileWriter, ReplacesTheFileOnlyWhenTheWholeSaveSucceeded)
{
    TempHome home;
    const std::string path = home.File("club.kar");
    std::ofstream(path) << "old";
    struct Case {
        const char* what;
        std::function<void(RecordOutput*)> write;
        int expectedType;  // 0: saved
        // Bytes of the target afterwards. U16(0x6e65) is stored low byte first: 0x65 is 'e' and
        // 0x6e is 'n', hence "en".
        std::string contents;
    };
    for (const Case& c : std::vector<Case>{
             {"a record error gets the path and kind",
              [](RecordOutput* file) {
                  // A byte is already written when the throw comes, and the exception carries an
                  // empty path and the archive kind. SaveFile must put its own path and kind in
                  // their place.
                  RecordWriter(file, FileKind_Archive).U8(1);
                  throw FileSaveException("", FileKind_Archive);
              },
              22, "old"},
             {"another error passes through", [](RecordOutput*) { throw VantrelException(30); }, 30, "old"},
             {"a complete save replaces the file", [](RecordOutput* file) { RecordWriter(file, FileKind_Template).U16(0x6e65); },
              0, "en"},
         }) {
        try {
            SaveFile(path, FileKind_Template, c.write);
            // Reached only when SaveFile returned, so a row that expects an exception fails here.
            EXPECT_EQ(c.expectedType, 0) << c.what;
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), c.expectedType) << c.what;
            // The plain exception of type 30 has no path or kind, so the cast skips these checks
            // for it.
            if (auto* save = dynamic_cast<const FileSaveException*>(&e)) {
                EXPECT_EQ(save->GetFileName(), path) << c.what;
                EXPECT_EQ(save->GetFileKind(), FileKind_Template) << c.what;
            }
        }
        EXPECT_EQ(Contents(path), c.contents) << c.what;
        EXPECT_EQ(FilesIn(home.Path()), 1u) << c.what << ": a temporary file was left behind";
    }
}

TEST(SafeFileWriter, FolderThatDoesNotExistRaises)
{
    TempHome home;
    try {
        SaveFile(home.File("missing/x.kmt"), FileKind_Meeting, [](RecordOutput*) {});
        FAIL() << "no exception";
    } catch (const FileSaveException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_Meeting);
    }
}

TEST(SafeFileWriter, UncommittedWriterLeavesNothing)
{
    TempHome home;
    {
        // The inner block destroys the writer before the folder is counted; the count would
        // otherwise see the temporary file.
        SafeFileWriter writer(home.File("x.kch"), FileKind_Championship);
        fputs("partial", writer.GetFile());
    }
    EXPECT_EQ(FilesIn(home.Path()), 0u);
}

// A save killed before its rename leaves its temporary file; the next save of that target removes
// those of processes no longer running, and nothing else.
TEST(SafeFileWriter, NextSaveRemovesTemporaryFilesOfDeadProcesses)
{
    TempHome home;
    // Once waitpid has collected the child, its number belongs to no running process. The parent
    // of the test serves as the live one.
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    std::string deadPid = std::to_string(dead), livePid = std::to_string(getppid());
    const std::string stale = "x.kch.tmp" + deadPid + "_3";
    // Each name misses the pattern of a stale file in one respect: a live process, a trailing
    // letter after the number, another target, or no temporary suffix.
    const std::vector<std::string> kept = {"x.kch.tmp" + livePid + "_7", "x.kch.tmp" + deadPid + "_3x",
                                           "y.kch.tmp" + deadPid + "_1", "x.kch.bak"};
    for (const std::string& name : kept)
        std::ofstream(home.File(name)) << "kept";
    std::ofstream(home.File(stale)) << "half a save";

    SaveFile(home.File("x.kch"), FileKind_Championship, [](RecordOutput* file) { file->Append("whole", 5); });
    EXPECT_EQ(Contents(home.File("x.kch")), "whole");
    EXPECT_FALSE(std::filesystem::exists(home.File(stale)));
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(home.File(name))) << name;
}

}  // namespace
