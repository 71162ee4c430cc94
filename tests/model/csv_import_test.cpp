/*
 * Imports small driver lists through MeetingFile::Load and checks what their rows do to the global
 * archive and meeting. A good row adds or updates a member and may book it as a driver; a failed
 * row is skipped and its number reported in an exception once the good rows are in. A file that
 * cannot be read as a list raises a different exception and must change nothing. The fixture
 * starts each import from one known member and a new meeting, while the last test drives CSVInput
 * directly to check how values are split and rows counted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/import/CSVInput.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "model/settings/CrystalDatabase.h"
#include "runtime/errors/Exceptions.h"
#include "support/ExceptionText.h"
#include "support/MeetingListenerCount.h"
#include "support/TempHome.h"

namespace {

class CsvImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountMeetingListenerCalls();
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.GetClass(1).Set("Truck");
        // Ann is the only member at the start: number 4, class index 1 and ability 40. The tests
        // reach her by name and class, or by the association number 777.
        ArchiveMember& ann = gArchive.AddMember(ArchiveMember(4, "Ann Lee", 1, 255, 40, {}, 255, 255, 0, 0), true);
        ann.SetAssociationNumber(777);
        gMeeting.New(true);
        // Cleared last, so that calls caused by building the archive and the meeting are not
        // counted as the import's.
        gListenerCalls = 0;
    }
    void TearDown() override
    {
        gMeeting.Reset(false);
        gArchive.Reset(false);
    }
    // The file, written as given (line ends included).
    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = home.File(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the path is returned. Binary mode keeps each "\r\n" as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Imports and gives the code of the error raised, 0 for none.
    static int Import(const std::string& path)
    {
        // The report of failed rows is caught here as well, so a result of 0 means that no row
        // failed.
        try {
            MeetingFile::Load(gMeeting, path.c_str(), 0);
        } catch (const VantrelException& e) {
            return e.GetType();
        }
        return 0;
    }
    // Imports a list some of whose rows fail: the text of the report; "" when none failed.
    static std::string FailedRowsText(const std::string& path)
    {
        // Just the report of failed rows is caught; an unreadable file raises another exception,
        // which leaves this method and fails the test.
        try {
            MeetingFile::Load(gMeeting, path.c_str(), 0);
        } catch (const LoadCompletedWithErrorsException& e) {
            return TextOf(e);
        }
        return "";
    }
    TempHome home;
};

TEST_F(CsvImportTest, EachRuleOfARow)
{
    std::string path = Write("list.csv", "\"Name\",\"Club Number\",\"Class Number\",\"Grade\",\"Crystals\",\"Junior\","
                                         "\"Entry Desc\"\n"
                                         "\"Cy Dunn\",\"12\",\"2\",\"\",\"665,BROWN,nonsense\",\"12\",\"entry\"\n"
                                         "\"ann LEE\",\"\",\"2\",\"55\",\"\",\"0\",\"\"\n"
                                         "\"Dee Fox\",\"012\",\"3\",\"30\",\"\",\"0\",\"reserve\"\n");
    EXPECT_EQ(Import(path), 0);

    const ArchiveMember& cy = gArchive.GetMember(12);
    EXPECT_STREQ(cy.GetName(), "Cy Dunn");
    // Class numbers in a list start at 1 and indexes in the archive at 0, so "2" becomes 1, the
    // Truck class.
    EXPECT_EQ(cy.GetClass(), 1);
    EXPECT_EQ(cy.GetCrystals(),
              (std::vector<uint8_t>{gCrystalDatabase.FindCrystal("665"), gCrystalDatabase.FindCrystal("brown")}));
    // The Junior value 12 chose the member type whose text is "Under 12".
    EXPECT_STREQ(gArchive.GetMemberType(cy.GetMemberType()).GetText(), "Under 12");
    EXPECT_TRUE(gMeeting.IsDriverBooked(12));

    // Found by name and class, case ignored; an ability already held stays.
    EXPECT_STREQ(gArchive.GetMember(4).GetName(), "ann LEE");
    EXPECT_EQ(gArchive.GetMember(4).GetAbility(), 40);
    // An entry word other than "entry" is an entry type of 0: nothing is booked.
    EXPECT_FALSE(gMeeting.IsDriverBooked(4));

    // "012" is octal; a reserve is not booked; its empty class is named.
    EXPECT_STREQ(gArchive.GetMember(10).GetName(), "Dee Fox");
    // With a leading zero, "012" is 1 * 8 + 2 = 10, so this row does not touch member 12 from the
    // first row.
    EXPECT_EQ(gArchive.GetMember(10).GetAbility(), 30);
    EXPECT_FALSE(gMeeting.IsDriverBooked(10));
    EXPECT_STREQ(gArchive.GetClassName(2), "Class 3");
    // Ann, Cy and Dee: the second row updated Ann instead of adding a fourth member.
    EXPECT_EQ(gArchive.GetMemberCount(), 3);
    EXPECT_TRUE(gMeeting.IsModified());
    // Listeners are told once for the whole import, not once for each row.
    EXPECT_EQ(gListenerCalls, 1);
}

TEST_F(CsvImportTest, OtherNumberColumnsAndAMemberNumberBeyond16Bits)
{
    // The later of two ability columns counts; 65548 would wrap onto member 12.
    std::string path = Write("numbers.csv", "\"Club Number\",\"Formula Number\",\"Member Type Number\",\"PT No\","
                                            "\"Grade\",\"Ability\",\"Class Number\"\n"
                                            "\"12\",\"2\",\"3\",\"0x2FFFFF\",\"20\",\"35\",\"1\"\n"
                                            "\"65548\",\"1\",\"1\",\"\",\"\",\"\",\"2\"\n");
    // 65548 - 65536 = 12, so a number cut to 16 bits would overwrite the member of the first row.
    // Reported rows count from 1 and leave out the title line.
    EXPECT_EQ(FailedRowsText(path), "The file loaded, but 1 entries had errors so were ignored.\n"
                                    "The lines with errors are:\n2");
    const ArchiveMember& member = gArchive.GetMember(12);
    // Formula, member type and class all drop by one on the way in: "2", "3" and "1" are stored as
    // 1, 2 and 0.
    EXPECT_EQ(member.GetFormula(), 1);
    EXPECT_EQ(member.GetMemberType(), 2);
    EXPECT_EQ(member.GetTransponder(), 0x2FFFFFu);
    EXPECT_EQ(member.GetAbility(), 35);
    EXPECT_EQ(member.GetClass(), 0);
    // A list without an "Entry Desc" column books its drivers, whereas an empty value in that
    // column books nobody, as the second row of EachRuleOfARow shows.
    EXPECT_TRUE(gMeeting.IsDriverBooked(12));
    EXPECT_EQ(gArchive.GetMemberCount(), 2);
}

TEST_F(CsvImportTest, TheLowestNumberFailsItsRowAsAClassFormulaOrMemberType)
{
    std::string path = Write("extreme.csv", "\"Club Number\",\"Class Number\",\"Formula Number\",\"Member Type Number\"\n"
                                            "\"20\",\"-9223372036854775808\",\"1\",\"1\"\n"
                                            "\"21\",\"1\",\"-99999999999999999999\",\"1\"\n"
                                            "\"22\",\"1\",\"1\",\"-9223372036854775808\"\n"
                                            "\"23\",\"1\",\"1\",\"1\"\n");
    // A stored index is one below the number in the list, and the lowest signed 64-bit number has
    // nothing below it: taking one off would overflow. The number in row 2 does not even fit in 64
    // bits. All three must be refused before they can turn into an index that looks valid.
    EXPECT_EQ(FailedRowsText(path), "The file loaded, but 3 entries had errors so were ignored.\n"
                                    "The lines with errors are:\n1, 2, 3");
    // These rows fail before a member is created, unlike a row that fails only when its driver is
    // booked.
    for (uint16_t number : {20, 21, 22})
        EXPECT_FALSE(gArchive.MemberExists(number)) << number;
    // A failed row does not stop the import; the row after the three bad ones is still booked.
    EXPECT_TRUE(gMeeting.IsDriverBooked(23));
}

TEST_F(CsvImportTest, FailedRowsAreSkippedAndListed)
{
    // Row 1 books Ann by her national-body number; row 2 has no class, so its new member cannot
    // be booked; row 3 is a reserve with a paid status; row 4 has an ability above 100.
    std::string path = Write("LIST.CSV",
                             "\"Name\",\"BRCA Number\",\"Class Number\",\"Paid Status\",\"Entry Desc\",\"Ability\"\n"
                             "\"Whoever\",\"777\",\"2\",\"1\",\"entry\",\"0\"\n"
                             "\"No Class\",\"\",\"\",\"\",\"entry\",\"0\"\n"
                             "\"Res Erve\",\"\",\"1\",\"1\",\"reserve\",\"0\"\n"
                             "\"Too Good\",\"\",\"1\",\"\",\"entry\",\"101\"\n");
    // The name "LIST.CSV" also shows that the extension is recognised in capitals.
    EXPECT_EQ(FailedRowsText(path), "The file loaded, but 3 entries had errors so were ignored.\n"
                                    "The lines with errors are:\n2, 3, 4");
    EXPECT_TRUE(gMeeting.GetBookedDriver(4).GetPaid());
    // The match on 777 is enough to identify Ann, so the differing name in the row replaces hers.
    EXPECT_STREQ(gArchive.GetMember(4).GetName(), "Whoever");
    // Only number 4 was taken, so the new member got 1. A row reported as failed can therefore
    // still have changed the archive.
    EXPECT_STREQ(gArchive.GetMember(1).GetName(), "No Class");  // created before it failed
    EXPECT_EQ(gListenerCalls, 1);
}

TEST_F(CsvImportTest, ARowThatGivesNoNameOrNumberFailsAndAddsNoMember)
{
    // Rows 1 to 3 give a class, a transponder or a paid status, but nothing to know a member by.
    std::string path = Write("gaps.csv", "\"Name\",\"Club Number\",\"BRCA Number\",\"Class Number\",\"PT No\","
                                         "\"Paid Status\"\n"
                                         "\"\",\"\",\"\",\"2\",\"3000001\",\"1\"\n"
                                         "\"\",\"0\",\"0\",\"2\",\"\",\"\"\n"
                                         "\"\",\"\",\"\",\"\",\"\",\"\"\n"
                                         "\"Eve Ash\",\"\",\"\",\"1\",\"\",\"\"\n");
    // A "0" in either number column counts as no number, so row 2 fails just as the empty rows do.
    EXPECT_EQ(FailedRowsText(path), "The file loaded, but 3 entries had errors so were ignored.\n"
                                    "The lines with errors are:\n1, 2, 3");
    EXPECT_EQ(gArchive.GetMemberCount(), 2);
    EXPECT_STREQ(gArchive.GetMember(1).GetName(), "Eve Ash");  // the next free number is still free
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 1);
    // 0 stands for no member found: the transponder of the failed first row was not stored
    // anywhere.
    EXPECT_EQ(gArchive.FindMemberByTransponder(3000001), 0);
}

TEST_F(CsvImportTest, LineEndsBlankAndLongLinesAndWideHeaders)
{
    std::string header = "\"Notes\",\"Name\",\"Club Number\",\"Class Number\"";
    for (int i = 0; i < 46; ++i)
        header += ",\"x" + std::to_string(i) + "\"";
    header += ",\"Paid Status\"";  // the 51st column
    std::string rest;
    // With the first four values a row has 4 + 46 = 50, one fewer than the 51 titles. It must
    // still load, although a row short of values makes a three-column list unreadable.
    for (int i = 0; i < 46; ++i)
        rest += ",\"\"";
    std::string longNote(1500, 'n');
    // The empty line and the line of spaces must not become rows, and the .brca extension must be
    // imported in the same way as .csv.
    std::string path = Write("list.brca", header + "\r\n\r\n\"" + longNote + "\",\"Long Line\",\"20\",\"1\"" + rest +
                                              "\r\n   \r\n\"\",\"Short\",\"21\",\"1\"" + rest + "\r\n");
    EXPECT_EQ(Import(path), 0);
    EXPECT_STREQ(gArchive.GetMember(20).GetName(), "Long Line");
    EXPECT_STREQ(gArchive.GetMember(21).GetName(), "Short");
    EXPECT_EQ(gArchive.GetMemberCount(), 3);  // the long line made no extra row
    EXPECT_TRUE(gMeeting.IsDriverBooked(20) && gMeeting.IsDriverBooked(21));
}

TEST_F(CsvImportTest, AnUnreadableFileLeavesTheOpenMeetingAndArchiveAsTheyWere)
{
    // Gives the open meeting a driver, a description and unsaved changes, so that a load which
    // replaced or cleared it would show.
    gMeeting.AddDriver(Driver(4, false, 255, 255, 255, 0));
    gMeeting.SetDescription("Open and modified");
    std::string header = "\"Name\",\"Club Number\",\"Class Number\"\n";
    const std::string unknownTitles = "' was not imported: its first line has no title that Vantrel knows.\n"
                                      "Write each title and value in quotes, as in: \"Name\",\"Class Number\"";
    struct Case {
        const char* what;
        std::string path;
        std::string text;  // after the file's name; "" for the text of a damaged file
    };
    // The files are written while this array is built, so all of them exist before the first load.
    const Case cases[] = {
        {"a row short of values", Write("short.csv", header + "\"New\",\"30\",\"1\"\n\"Bad\",\"31\"\n"), ""},
        {"an empty file", Write("empty.csv", ""), ""},
        {"an unquoted value", Write("unquoted.csv", header + "New,30,1\n"), ""},
        {"a missing file", home.File("missing.csv"), ""},
        // The commonest export: read as it stands, its rows would all be empty.
        {"an unquoted list", Write("plain.csv", "Name,Class Number,PT No\nAnn Lee,2,3000001\nBo Hart,1,3000002\n"),
         unknownTitles},
        {"an unquoted header", Write("plain header.csv", "Name,Class Number\n\"Bo Hart\",\"1\"\n"), unknownTitles},
        {"titles the profile lacks", Write("titles.brca", "\"Driver\",\"Car\"\n\"Bo Hart\",\"1\"\n"), unknownTitles},
    };
    for (const Case& c : cases) {
        // Each case is counted on its own; otherwise the calls of the case before would add up.
        gListenerCalls = 0;
        try {
            MeetingFile::Load(gMeeting, c.path.c_str(), 0);
            // FAIL leaves the test at once, because a list that loaded has changed the state which
            // the later cases compare with.
            FAIL() << c.what;
        } catch (const FileLoadException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_CsvImport) << c.what;
            EXPECT_EQ(e.GetFileName(), c.path) << c.what;
            // The message about titles quotes only the file's name, while the message about damage
            // quotes the whole path.
            const std::string name = c.path.substr(c.path.rfind('/') + 1);
            EXPECT_EQ(TextOf(e), c.text.empty() ? "Could not load '" + c.path + "'.\nFile is damaged or missing."
                                                : "'" + name + c.text)
                << c.what;
        }
        // Listeners are called once even though the load failed.
        EXPECT_EQ(gListenerCalls, 1) << c.what;
        EXPECT_TRUE(gMeeting.IsModified()) << c.what;
        EXPECT_STREQ(gMeeting.GetDescription(), "Open and modified") << c.what;
        EXPECT_EQ(gMeeting.GetNoOfDrivers(), 1) << c.what;
        // Still only Ann: the valid first row of short.csv, with member 30, must not remain once
        // the second row proves the file unreadable.
        EXPECT_EQ(gArchive.GetMemberCount(), 1) << c.what;
    }
}

TEST_F(CsvImportTest, WithoutAnOpenMeetingANewOneTakesTheList)
{
    // Closes the meeting opened by SetUp, so the import has to create one; the archive with Ann
    // stays open.
    gMeeting.Reset(true);
    EXPECT_EQ(Import(Write("list.csv", "\"Name\",\"Class Number\"\n\"Eve Ash\",\"1\"\n")), 0);
    EXPECT_TRUE(gMeeting.IsLoaded() && gMeeting.IsModified());
    EXPECT_EQ(gMeeting.GetNoOfDrivers(), 1);
    EXPECT_STREQ(gArchive.GetMember(1).GetName(), "Eve Ash");  // the next free number
}

TEST(CsvValues, QuotesSeparatorsListsAndRowIndexes)
{
    TempHome home;
    std::string path = home.File("values.csv");
    // The blank line before the titles is passed over. Spaces around the commas and the stray text
    // after a closing quote must not end up in the values.
    std::ofstream(path) << "\n\"Name\" , \"Grade\",\"Crystals\"\n"
                           "\"one\" ,\"t\"\"wo\"x,  \"three\"\n"
                           "\n"
                           "\"" << std::string(100, 'v') << "\",\"\",\"\"\n";
    CSVInput input(0);
    std::vector<std::string> firsts;
    std::vector<uint16_t> failed;
    input.Read(
        path.c_str(),
        [&](CSVInput&, const CSVRecord& record) {
            EXPECT_EQ(record.GetCount(), 3);
            firsts.push_back(record.GetField(0).text);
            if (firsts.size() == 1) {
                EXPECT_STREQ(record.GetField(1).text, "t");  // a doubled quote ends the value
                EXPECT_STREQ(record.GetField(2).text, "three");
            }
            // Returning 0 marks the row as failed, which is how both rows come to be listed below.
            return 0;
        },
        failed);
    // The value of 100 characters is cut to 79.
    EXPECT_EQ(firsts, (std::vector<std::string>{"one", std::string(79, 'v')}));
    EXPECT_EQ(failed, (std::vector<uint16_t>{0, 2}));  // blank lines count, so rows match the file

    std::vector<std::string> parts;
    // The empty item between the two commas ends the list, so "red" is not reached.
    input.SplitList("665,brown,,red", parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"665", "brown"}));
}

}  // namespace
