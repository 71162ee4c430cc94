/*
 * Checks the file helpers against real temporary files and path texts. FileWith writes the bytes
 * and rewinds, so reading starts at the first one; Lines then calls ReadLine until it reports no
 * further line and collects the results. The skip tests watch the file position as well as the
 * returned values. The path tests use no files: a table gives the expected extension, stripped
 * path and directory of each path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/helpers/Functions.h"

namespace {

// A temporary file holding the bytes, positioned at its start.
FILE* FileWith(const std::string& bytes)
{
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Without the rewind the position would stay behind the last byte written and ReadLine would
    // find nothing to read.
    std::rewind(file);
    return file;
}

std::vector<std::string> Lines(const std::string& bytes, size_t size)
{
    FILE* file = FileWith(bytes);
    std::vector<std::string> lines;
    // The size handed to ReadLine is the caller's, so a test can pretend to have a smaller buffer;
    // it must not exceed 64.
    char buffer[64];
    while (ReadLine(file, buffer, size)) {
        lines.push_back(buffer);
    }
    std::fclose(file);
    return lines;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(ReadLine, EveryLineEndReadsAlike)
{
    EXPECT_EQ(Lines("one\ntwo\r\nthree\rfour", 64), (Texts{"one", "two", "three", "four"}));
    // "\r\n" ends one line, while "\n\n" and "\r\r" end two, so the second of each pair yields an
    // empty line.
    EXPECT_EQ(Lines("a\r\n\r\nb\n\nc\r\r", 64), (Texts{"a", "", "b", "", "c", ""}));
    EXPECT_EQ(Lines("last\r\n", 64), (Texts{"last"}));
    EXPECT_EQ(Lines("", 64), Texts{});
}

TEST(ReadLine, OverLongLineIsConsumedWhole)
{
    // Size 5 leaves room for four characters and the terminator: "abcd" is kept, "efghij" is
    // dropped, and the next read starts at "next".
    EXPECT_EQ(Lines("abcdefghij\nnext\r\n", 5), (Texts{"abcd", "next"}));
    EXPECT_EQ(Lines("abcdefgh\r\nx", 4), (Texts{"abc", "x"}));
    // With room for the terminator alone each line reads as empty, but both are still counted.
    EXPECT_EQ(Lines("abcdefgh\rx", 1), (Texts{"", ""}));
}

TEST(SkipFileBytes, StopsAtTheEndOfTheFile)
{
    FILE* file = FileWith("0123456789");
    EXPECT_TRUE(SkipFileBytes(4, file));
    EXPECT_EQ(std::ftell(file), 4);
    // Asking for the size must leave the position at 4, or the skip of 6 below would not land
    // exactly on the end.
    EXPECT_EQ(FileSize(file), 10);
    EXPECT_EQ(std::ftell(file), 4);
    EXPECT_TRUE(SkipFileBytes(6, file));
    EXPECT_FALSE(SkipFileBytes(1, file));
    EXPECT_FALSE(SkipFileBytes(-1, file));
    EXPECT_EQ(std::ftell(file), 10);
    EXPECT_TRUE(SkipFileBytes(0, file));
    std::fclose(file);
}

TEST(FileNames, ExtensionStripAndDirectoryWithBothSeparators)
{
    struct Case {
        const char* path;
        const char* extension;  // null: none
        const char* stripped;
        const char* directory;  // "-": left as it was
    };
    for (const Case& c : std::vector<Case>{
             {"C:\\Data\\Club.kmt", "kmt", "C:\\Data\\Club", "C:\\Data\\"},
             {"/home/u/.local/share/vantrel/Meeting", nullptr, "/home/u/.local/share/vantrel/Meeting",
              "/home/u/.local/share/vantrel/"},
             {"/data/v1.2\\Club", nullptr, "/data/v1.2\\Club", "/data/v1.2\\"},
             {"archive.tar.kar", "kar", "archive.tar", "-"},
             {"name.", "", "name", "-"},
             {"", nullptr, "", "-"}}) {
        const char* extension = FileExtension(c.path);
        if (c.extension == nullptr) {
            EXPECT_EQ(extension, nullptr) << c.path;
        } else {
            EXPECT_STREQ(extension, c.extension) << c.path;
        }
        EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
        // The dash shows whether DirectoryOf wrote anything: a path without a separator must leave
        // it standing.
        char directory[64] = "-";
        DirectoryOf(c.path, directory, sizeof directory);
        EXPECT_STREQ(directory, c.directory) << c.path;
    }
    EXPECT_EQ(FileExtension(nullptr), nullptr);
    EXPECT_EQ(StripExtension(nullptr), "");
}

TEST(FileNames, DirectoryStaysWithinTheBuffer)
{
    // Five bytes hold four characters and the terminator, so "/abc/def/" is cut to "/abc".
    char directory[5];
    DirectoryOf("/abc/def/x", directory, sizeof directory);
    EXPECT_STREQ(directory, "/abc");
}
