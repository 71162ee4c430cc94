/*
 * Exercises the global championship together with the archive and the meeting it works on: file
 * layout, loading and saving, rules, tables for output, and the scoring of a meeting. The archive
 * is built and saved first, since a new championship takes over its file name, and the globals are
 * reset after each test because they outlive it. The file tests change or cut raw bytes and then
 * check which state survives. The scoring tests use a small meeting whose order is fixed by lap
 * counts, so the expected points can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Meeting.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/trace/CheckAssertion.h"
#include "support/ByteBuilder.h"
#include "support/ExceptionText.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

namespace {

// A table record without rows or points.
Bytes& EmptyTable(Bytes& b) {
    // The size value 4 covers the three fields behind it, so an empty table takes 8 bytes.
    return b.U32(4).U8(0).U8(0).U16(0);
}

// The text of what the action raised; "" when it raised nothing.
std::string RaisedText(const std::function<void()>& action) {
    // Exceptions of other kinds are not caught here and fail the test.
    try {
        action();
    } catch (const VantrelException& e) {
        return TextOf(e);
    }
    return "";
}

// Members 1..4 in class 0 ("Buggy"; 1 and 4 in formula 0), member 5 in class 1 ("Truck").
void MakeArchive(const std::string& path) {
    gArchive.New();
    gArchive.GetClass(0).Set("Buggy");
    gArchive.GetClass(1).Set("Truck");
    for (uint16_t m = 1; m <= 5; ++m) {
        std::string name = "Driver " + std::to_string(m);
        // 255 lies outside the formula numbers 0 to 3, so these members stay out of the formula
        // tables.
        uint8_t formula = m == 1 || m == 4 ? 0 : 255;
        gArchive.AddMember(ArchiveMember(m, name.c_str(), m == 5 ? 1 : 0, formula, 0, {}, 255, 255, 0, 0), true);
    }
    // The archive needs a file, because the championship stores its name and Load opens the
    // archive through it.
    gArchive.SaveAs(path.c_str());
}

// Each test starts with a saved archive and a new championship. TearDown resets the three globals
// whether or not the test used them, and then fails the test if a dump was written on the way.
class ChampionshipTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeArchive(home.File("club.kar"));
        gChampionship.New();
    }
    void TearDown() override {
        gMeeting.Reset(false);
        gChampionship.Reset(false);
        gArchive.Reset(false);
        EXPECT_EQ(DumpsWritten(), 0);
    }
    // A championship with rules and rows in a class and a formula table, saved.
    void SaveFilledChampionship(const std::string& path) {
        gChampionship.SetDescription("Winter Series");
        // The number of rounds has to be set first, because the rounds to count may not exceed it.
        gChampionship.SetNoOfRounds(6);
        gChampionship.SetRoundsToCount(4);
        gChampionship.SetTieBreak(ChampTieBreak_Countback);
        gChampionship.SetPointsFor(ChampPointsFor_Both);
        gChampionship.SetExtraPointForAFinalWin(true);
        gChampionship.SetMultiLegMode(ChampMultiLegMode_PerLeg);
        Championship::MemberTypes types = gChampionship.GetMemberTypes();
        types[2] = 0;
        gChampionship.SetMemberTypes(types);
        gChampionship.SetClassTablePoints(0, 20);
        ChampTable& table = gChampionship.GetClassTable(0);
        table.AddMember(1).SetRoundPoints(0, 20);
        table.AddMember(2).SetRoundPoints(5, 7);
        gChampionship.SetFormulaTablePoints(11, 3, 5);
        // Class 11 with formula 3 is the last of the formula tables, so its row also tests the far
        // end of the table block.
        gChampionship.GetFormulaTable(11, 3).AddMember(5).SetRoundPoints(1, 3);
        gChampionship.SaveAs(path.c_str());
    }

    TempHome home;
};

TEST_F(ChampionshipTest, EmptyChampionshipIs1634BytesWithSizeValue1390) {
    ASSERT_TRUE(gChampionship.HasArchiveFile());
    // The archive's path lies in the temporary home and would otherwise be part of the bytes
    // compared.
    gChampionship.SetArchiveFile("");
    Bytes expected;
    // After the size value come two texts, the description with room for 64 characters and a
    // terminator and then the archive path, followed by seven one-byte options and the number of
    // class tables.
    expected.U32(1390).Zeros(65).Zeros(1025).U8(1).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U16(12);
    for (int c = 0; c < 12; ++c)
        EmptyTable(expected);
    // The formula tables are grouped by class: the number of classes once, then the number of
    // formulas in front of each group of four.
    expected.U16(12);
    for (int c = 0; c < 12; ++c) {
        expected.U16(4);
        for (int f = 0; f < 4; ++f)
            EmptyTable(expected);
    }
    expected.U8(1).U16(20);
    for (int t = 0; t < 20; ++t)
        expected.U8(1);
    expected.U8(1).U8(0);
    // The first class table starts at 4 + 65 + 1025 + 7 + 2 = 1103. Then follow 12 * 8 bytes of
    // class tables, 2 + 12 * 34 for the formula tables and 25 for the rest, which makes 1634. The
    // size value leaves out its own 4 bytes and those of the 60 tables: 1634 - 4 - 240 = 1390.
    ASSERT_EQ(expected.v.size(), 1634u);

    EXPECT_EQ(gChampionship.GetRecordSize(), 1390u);
    std::string path = home.File("empty.kch");
    gChampionship.SaveAs(path.c_str());
    EXPECT_EQ(FileBytes(path), expected.v);
    EXPECT_EQ(gChampionship.GetState(), SaveState_Saved);
    EXPECT_EQ(gChampionship.GetFileName(), path);
}

TEST_F(ChampionshipTest, SavedFileLoadsBackWholeAndWritesTheSameBytes) {
    // The meeting has to exist before the save, which passes the new file name on to it.
    gMeeting.New(true);
    std::string path = home.File("winter.kch");
    SaveFilledChampionship(path);
    EXPECT_EQ(gMeeting.GetChampionshipFileName(), path);  // the meeting is told the new name
    std::vector<uint8_t> first = FileBytes(path);
    // The filled championship has three rows, and each adds 108 bytes including its size field.
    ASSERT_EQ(first.size(), 1634u + 3 * 108);

    // Both globals are emptied, so what is found after loading must have come from the files.
    gChampionship.Reset(false);
    gArchive.Reset(false);
    gChampionship.Load(path.c_str(), false);
    EXPECT_EQ(gChampionship.GetState(), SaveState_Saved);
    EXPECT_EQ(gArchive.GetFileName(), home.File("club.kar"));  // its archive came with it
    EXPECT_EQ(gChampionship.GetDescription(), "Winter Series");
    EXPECT_EQ(gChampionship.GetRulesText(), "Best 4 Rounds To Count. Tie Break: Countback");
    EXPECT_EQ(gChampionship.GetMultiLegMode(), ChampMultiLegMode_PerLeg);
    EXPECT_TRUE(gChampionship.GetExtraPointForAFinalWin());
    EXPECT_EQ(gChampionship.GetMemberTypes()[2], 0);
    EXPECT_EQ(gChampionship.GetClassTable(0).GetRow(2).GetRoundPoints(5, false), 7);
    EXPECT_EQ(gChampionship.GetFormulaTable(11, 3).GetRow(5).GetBestTotal(4), 3);

    // Comparing a second save byte by byte also covers the fields not checked one by one above.
    std::string again = home.File("again.kch");
    gChampionship.SaveFile(again.c_str());
    EXPECT_EQ(FileBytes(again), first);
}

TEST_F(ChampionshipTest, DamagedFilesAreRefusedOrLeaveNothingLoaded) {
    std::string good = home.File("good.kch");
    SaveFilledChampionship(good);
    const std::vector<uint8_t> bytes = FileBytes(good);
    // The class table 0 record starts at 1103, its rows at 1111 and 1219 (member at +4).
    std::vector<uint8_t> duplicate = bytes;
    // This is the low byte of the second row's member number, at 1219 + 4. It turns member 2 into
    // a second member 1 while the sizes still add up, so the damage is not found until the table
    // itself is read.
    duplicate[1223] = 1;
    std::vector<uint8_t> cutInTables = bytes;
    // 1200 lies inside the first row, which takes the bytes 1111 to 1218.
    cutInTables.resize(1200);
    std::vector<uint8_t> cutInTexts = bytes;
    cutInTexts.resize(40);
    std::vector<uint8_t> tooLong = bytes;  // a size value beyond the end of the file
    // With its two low bytes set, the size value becomes 65535, in a file of 1634 + 3 * 108 = 1958
    // bytes.
    tooLong[0] = 0xFF;
    tooLong[1] = 0xFF;

    // Records that do not fill the file as a championship's do are refused before anything is
    // taken; a file that fails once it is being read leaves nothing loaded.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool refused;
    };
    for (const Case& c : std::vector<Case>{{"a member twice in a table", duplicate, false},
                                           {"cut inside the tables", cutInTables, true},
                                           {"cut inside the texts", cutInTexts, true},
                                           {"a size beyond the file", tooLong, true},
                                           {"empty", {}, true}}) {
        // Loading the good file for each case gives a known championship, which the failing load
        // must either keep or clear.
        gChampionship.Load(good.c_str(), false);
        const uint16_t members = gChampionship.GetClassTable(0).GetMemberCount();
        const std::string description = gChampionship.GetDescription();
        std::string path = home.File("damaged.kch");
        WriteFile(path, c.bytes);
        try {
            gChampionship.Load(path.c_str(), false);
            ADD_FAILURE() << c.what;
        } catch (const FileLoadException& e) {
            // The error is that of a championship file even when the fault lies inside one of its
            // tables.
            EXPECT_EQ(e.GetFileKind(), FileKind_Championship) << c.what;
            EXPECT_EQ(std::string(e.GetFileName()), path) << c.what;
        }
        if (c.refused) {
            EXPECT_EQ(gChampionship.GetState(), SaveState_Saved) << c.what;
            EXPECT_EQ(gChampionship.GetClassTable(0).GetMemberCount(), members) << c.what;
            EXPECT_EQ(gChampionship.GetDescription(), description) << c.what;
            EXPECT_EQ(gChampionship.GetFileName(), good) << c.what;
            continue;
        }
        // Here reading had already begun, so neither the old championship nor part of the damaged
        // one may remain, and the file name is gone too.
        EXPECT_EQ(gChampionship.GetState(), SaveState_None) << c.what;
        EXPECT_EQ(gChampionship.GetClassTable(0).GetMemberCount(), 0) << c.what;
        EXPECT_EQ(gChampionship.GetFormulaTable(11, 3).GetMemberCount(), 0) << c.what;
        EXPECT_EQ(gChampionship.GetDescription(), "") << c.what;
        EXPECT_FALSE(gChampionship.HasFileName()) << c.what;
    }

    // A wrong extension or a missing file touches nothing.
    gChampionship.Load(good.c_str(), false);
    // The content is good; the extension alone makes the load fail.
    std::string renamed = home.File("good.bak");
    WriteFile(renamed, bytes);
    for (const std::string& path : {renamed, home.File("missing.kch")}) {
        EXPECT_THROW(gChampionship.Load(path.c_str(), false), FileLoadException) << path;
        EXPECT_EQ(gChampionship.GetState(), SaveState_Saved) << path;
        EXPECT_EQ(gChampionship.GetFileName(), good) << path;
    }
}

TEST_F(ChampionshipTest, StoredWindowsArchivePathKeepsItsBytesAndIsFoundBesideTheFile) {
    const char* stored = "C:\\Race Data\\club.kar";
    // This path does not lead to the archive here. Load takes its last part, club.kar, and finds
    // that file in the directory of the championship file.
    gChampionship.SetArchiveFile(stored);
    std::string path = home.File("winter.kch");
    gChampionship.SaveAs(path.c_str());
    const std::vector<uint8_t> saved = FileBytes(path);
    gChampionship.Reset(false);
    gArchive.Reset(false);

    gChampionship.Load(path.c_str(), false);
    EXPECT_EQ(gArchive.GetFileName(), home.File("club.kar"));
    // The stored text is not replaced by the path where the archive was found. That is why the
    // state stays saved and a second save gives the same bytes.
    EXPECT_EQ(gChampionship.GetArchiveFile(), stored);
    EXPECT_EQ(gChampionship.GetState(), SaveState_Saved);
    std::string again = home.File("again.kch");
    gChampionship.SaveFile(again.c_str());
    EXPECT_EQ(FileBytes(again), saved);

    // An archive that cannot be read raises its own error; the championship still names it.
    WriteFile(home.File("club.kar"), {1, 2, 3});
    try {
        gChampionship.Load(path.c_str(), false);
        ADD_FAILURE() << "a damaged archive loaded";
    } catch (const FileLoadException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_Archive);
    }
    // The championship had been read before its archive failed, so it stays loaded.
    EXPECT_EQ(gChampionship.GetState(), SaveState_Saved);
    EXPECT_EQ(gChampionship.GetArchiveFile(), stored);
}

TEST_F(ChampionshipTest, RoundCountsReadFromAFileStayWithinTheTables) {
    std::string path = home.File("wide.kch");
    SaveFilledChampionship(path);
    std::vector<uint8_t> bytes = FileBytes(path);
    // The option bytes start at 4 + 65 + 1025 = 1094, so these are the fourth, fifth and sixth of
    // them.
    bytes[1097] = 200;  // number of rounds
    bytes[1098] = 180;  // rounds to count
    bytes[1099] = 120;  // next round
    WriteFile(path, bytes);
    gChampionship.Load(path.c_str(), false);
    // Larger values are cut to 50, the number of rounds a row holds, so that a loop or index built
    // on them stays inside the rows.
    EXPECT_EQ(gChampionship.GetNoOfRounds(), 50);
    EXPECT_EQ(gChampionship.GetRoundsToCount(), 50);
    EXPECT_EQ(gChampionship.GetNextRound(), 50);
    ChampTable& table = gChampionship.GetClassTable(0);
    // 49 is the last round of a row; the next index has to raise an error.
    gChampionship.SetMemberPoints(1, 3, 49, &table);
    EXPECT_EQ(table.GetRow(1).GetRoundPoints(49, false), 3);
    EXPECT_THROW(gChampionship.SetMemberPoints(1, 3, 50, &table), InvalidValueException);
}

TEST_F(ChampionshipTest, FailedSavesKeepTheOldFileAndTheState) {
    std::string path = home.File("kept.kch");
    SaveFilledChampionship(path);
    const std::vector<uint8_t> before = FileBytes(path);
    gChampionship.SetDescription("Changed");
    ASSERT_TRUE(gChampionship.IsModified());

    // A full disk: the file-size limit is below the file's size.
    int status = StatusUnderFileSizeLimit(1024, [&] {
        // The outcome travels back as an exit status, so it is returned as a number instead of
        // being checked in here. The file needs 1958 bytes, so the write fails at the limit of
        // 1024.
        try {
            gChampionship.Save();
        } catch (const FileSaveException& e) {
            bool kept = gChampionship.IsModified() && std::string(e.GetFileName()) == path;
            return e.GetFileKind() != FileKind_Championship ? 2 : kept ? 0 : 3;
        }
        return 1;
    });
    // Passing a file-size limit can also end a process by a signal, so a normal exit is checked
    // before the exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: wrong file kind, 3: state or name changed";
    EXPECT_EQ(FileBytes(path), before);

    // Without the "kch" extension nothing is written.
    std::string text = home.File("notes.txt");
    WriteFile(text, {'k', 'e', 'e', 'p'});
    // The second target has the right extension, but its directory does not exist.
    for (const std::string& target : {text, home.File("nowhere/x.kch")}) {
        try {
            gChampionship.SaveAs(target.c_str());
            ADD_FAILURE() << target;
        } catch (const FileSaveException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_Championship) << target;
        }
        // The unsaved change is still pending, and the championship still belongs to the file of
        // its last good save.
        EXPECT_TRUE(gChampionship.IsModified()) << target;
        EXPECT_EQ(gChampionship.GetFileName(), path) << target;
    }
    EXPECT_EQ(FileBytes(text), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // A failed save must not leave a temporary file beside the files of the user.
    for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // After New there is no file name, so Save has nowhere to write.
    gChampionship.Reset(false);
    gChampionship.New();
    EXPECT_EQ(RaisedText([] { gChampionship.Save(); }), "No file is currently selected.");
}

TEST_F(ChampionshipTest, RulesAndTheirLimits) {
    EXPECT_EQ(gChampionship.GetNoOfRounds(), 0);
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string text;
    };
    // The pointer is used again below after Reset and New, so the test relies on the table staying
    // at its address.
    ChampTable* table = &gChampionship.GetClassTable(0);
    // The cases share one championship and run in order: the first needs the number of rounds
    // still at 0, and the last resets the championship, so it has to stay at the end. Messages
    // count classes, formulas and rounds from 1, so index 12 is reported as 13. The values of 300
    // must be checked before they are narrowed to a byte, where they would become 44 and pass.
    for (const Case& c : std::vector<Case>{
             {"count before rounds", [] { gChampionship.SetRoundsToCount(1); }, "1 is not a valid number of rounds."},
             {"no rounds", [] { gChampionship.SetNoOfRounds(0); }, "0 is not a valid number of rounds."},
             {"51 rounds", [] { gChampionship.SetNoOfRounds(51); }, "51 is not a valid number of rounds."},
             {"class 12", [] { gChampionship.GetClassTable(12); }, "13 is not a valid class."},
             {"formula 7", [] { gChampionship.GetFormulaTable(2, 7); }, "8 is not a valid formula."},
             {"formula class", [] { gChampionship.GetFormulaTable(12, 0); }, "13 is not a valid class."},
             {"points 251", [] { gChampionship.SetClassTablePoints(0, 251); }, "251 is not a valid number of points."},
             {"points 300", [] { gChampionship.SetClassTablePoints(0, 300); }, "300 is not a valid number of points."},
             {"300 rounds", [] { gChampionship.SetNoOfRounds(300); }, "300 is not a valid number of rounds."},
             {"round 0 of 0", [=] { gChampionship.SetMemberPoints(1, 1, 0, table); }, "1 is not a valid round number."},
             {"no championship", [] {
                  gChampionship.Reset(false);
                  gChampionship.AddRoundPoints(0, false, 0);
              }, "Please load a championship first."},
         })
        EXPECT_EQ(RaisedText(c.action), c.text) << c.what;

    gChampionship.New();
    gChampionship.SetNoOfRounds(8);
    gChampionship.SetRoundsToCount(5);
    // Going down to 3 rounds also takes the rounds to count from 5 to 3, since they may not exceed
    // the number of rounds.
    gChampionship.SetNoOfRounds(3);
    EXPECT_EQ(gChampionship.GetRoundsToCount(), 3);
    EXPECT_EQ(RaisedText([] { gChampionship.SetRoundsToCount(4); }), "4 is not a valid number of rounds.");

    gChampionship.SetClassTablePoints(0, 10);
    gChampionship.SetExtraPointForTQ(true);
    table->AddMember(1);
    // The table's 10 points and the one extra point.
    EXPECT_EQ(gChampionship.GetMaxRoundPoints(*table), 11);
    EXPECT_EQ(RaisedText([=] { gChampionship.SetMemberPoints(1, 12, 2, table); }),
              "12 is not a valid number of points.");
    // 11 points would be allowed, so the error comes from the missing row: setting points does not
    // add one.
    EXPECT_EQ(RaisedText([=] { gChampionship.SetMemberPoints(2, 11, 2, table); }),
              "Driver is not in the championship table.");
    // With 11 of 11 points in the one round scored, the percentage and the ability are 100.
    gChampionship.SetMemberPoints(1, 11, 2, table);
    EXPECT_EQ(gArchive.GetMember(1).GetAbility(), 100);  // abilities follow while that option is on
    EXPECT_EQ(gChampionship.GetPercentage(*table, 1), 100);

    struct PointsFor {
        uint8_t choice;
        bool qualifying, finals;
    };
    for (const PointsFor& p : std::vector<PointsFor>{{ChampPointsFor_Finals, false, true},
                                                     {ChampPointsFor_Both, true, true},
                                                     {ChampPointsFor_Qualifying, true, false}}) {
        gChampionship.SetPointsFor(p.choice);
        EXPECT_EQ(gChampionship.GetPointsForQualifying(), p.qualifying) << int(p.choice);
        EXPECT_EQ(gChampionship.GetPointsForFinals(), p.finals) << int(p.choice);
    }
    gChampionship.SetRoundsToCount(2);
    gChampionship.SetTieBreak(ChampTieBreak_BestPoints);
    EXPECT_EQ(gChampionship.GetRulesText(), "Best 2 Rounds To Count. Tie Break: Best Points");
    // 7 is none of the named tie breaks; it is accepted, and the rules text shows it as None.
    gChampionship.SetTieBreak(7);
    EXPECT_EQ(gChampionship.GetRulesText(), "Best 2 Rounds To Count. Tie Break: None");

    // Only a real change marks a saved championship modified.
    gChampionship.SaveAs(home.File("rules.kch").c_str());
    gChampionship.SetTieBreak(7);
    gChampionship.SetDescription("");
    gChampionship.SetClassTablePoints(0, 10);
    EXPECT_EQ(gChampionship.GetState(), SaveState_Saved);
    // The description keeps the first 64 of the 70 characters.
    gChampionship.SetDescription(std::string(70, 'd').c_str());
    EXPECT_EQ(gChampionship.GetDescription(), std::string(64, 'd'));
    EXPECT_TRUE(gChampionship.IsModified());
}

TEST_F(ChampionshipTest, RoundsToCountAppliesAbilitiesEvenWhenUnchanged) {
    gChampionship.SetUpdateAbilities(false);
    gChampionship.SetNoOfRounds(3);
    gChampionship.SetRoundsToCount(2);
    gChampionship.SetClassTablePoints(0, 10);
    gChampionship.GetClassTable(0).AddMember(1).SetRoundPoints(0, 5);
    gChampionship.SetUpdateAbilities(true);
    // Switching the option on does not by itself update the members.
    EXPECT_EQ(gArchive.GetMember(1).GetAbility(), 0);

    // The screen sets the field's value again when it is left: the percentages are applied then.
    gChampionship.SetRoundsToCount(2);
    // 5 of 10 points gives 50: the divisor is the one round scored, not the two rounds to count.
    EXPECT_EQ(gArchive.GetMember(1).GetAbility(), 50);
}

TEST_F(ChampionshipTest, TablesForOutput) {
    gChampionship.SetNoOfRounds(5);
    gChampionship.SetRoundsToCount(3);
    gChampionship.SetTieBreak(ChampTieBreak_Countback);
    gChampionship.GetClassTable(1).AddMember(5);
    gChampionship.GetFormulaTable(0, 2).AddMember(1);
    gChampionship.SetClassTablePoints(0, 10);  // in use, but without rows: not listed

    std::vector<std::pair<std::string, int>> headings;
    // Collects the headings of the tables it is given and checks that the rounds to count, the
    // number of rounds, the mode passed in and the tie break arrive in this order.
    auto output = [&](const std::vector<PrintableChampTable>& tables, uint8_t count, uint8_t rounds, uint8_t mode,
                      uint8_t tieBreak) {
        for (const PrintableChampTable& t : tables)
            headings.emplace_back(t.heading, t.formula);
        EXPECT_EQ(std::vector<int>({count, rounds, mode, tieBreak}), std::vector<int>({3, 5, 2, 1}));
    };
    // The class table is listed before the formula table. Formulas are counted from 1 in the
    // heading, so index 2 becomes F3.
    gChampionship.OutputTables(output, true, true, 2);
    EXPECT_EQ(headings, (std::vector<std::pair<std::string, int>>{{"Truck", 0}, {"Buggy - F3", 1}}));
    // The lambda appends, so the headings of the first call have to go before the next one is
    // counted.
    headings.clear();
    gChampionship.OutputTables(output, false, true, 2);
    EXPECT_EQ(headings.size(), 1u);
    EXPECT_TRUE(gChampionship.HasClassTables());
    // The formula table has a row but no points, and a row alone does not make it count here,
    // although the table was listed for output.
    EXPECT_FALSE(gChampionship.HasFormulaTables());
}

// A meeting of two qualifying rounds and three final legs. Qualifying: 3, 1, 2 (4 has no result);
// legs 0 and 2: 4, 2, 1, 3; leg 1: 4, 1, 2, 3. Member 5 races alone in class 1.
class ChampionshipScoringTest : public ChampionshipTest {
protected:
    void SetUp() override {
        // The base fixture comes first, because the drivers added below are members of its
        // archive.
        ChampionshipTest::SetUp();
        gMeeting.New(true);
        gMeeting.SetQualifyingRounds(2);
        gMeeting.SetFinalRounds(3);
        for (uint16_t m = 1; m <= 5; ++m)
            gMeeting.AddDriver(Driver(m, true, m == 5 ? 1 : 0, static_cast<uint8_t>(m == 5 ? 0 : m - 1), 255, 0));
        // Final letter 0 makes both races A finals, so their winners can earn the extra point.
        gMeeting.GetRace(0).SetFinalLetter(0);
        gMeeting.GetRace(1).SetFinalLetter(0);
        // Round 0 is the first of the two qualifying rounds, and the second gets no results. The
        // final legs follow the qualifying rounds, so they are rounds 2, 3 and 4.
        SetLaps(0, {{3, 10}, {1, 9}, {2, 8}, {5, 5}});
        for (uint8_t leg = 0; leg < 3; ++leg) {
            SetLaps(2 + leg, {{4, 20}, {leg == 1 ? 1 : 2, 19}, {leg == 1 ? 2 : 1, 18}, {3, 17}, {5, 20}});
        }

        gChampionship.SetNoOfRounds(10);
        gChampionship.SetRoundsToCount(10);
        gChampionship.SetPointsFor(ChampPointsFor_Both);
        gChampionship.SetExtraPointForTQ(true);
        gChampionship.SetExtraPointForAFinalWin(true);
        gChampionship.SetClassTablePoints(0, 10);
        gChampionship.SetClassTablePoints(1, 5);
        gChampionship.SetFormulaTablePoints(0, 0, 3);
    }
    static void SetLaps(uint8_t round, const std::vector<std::pair<uint16_t, uint16_t>>& laps) {
        for (auto [member, count] : laps) {
            RaceResult& result = gMeeting.GetDriver(member).GetRoundResult(round);
            result.SetLaps(count);
            // The same time for everyone leaves the order to the laps.
            result.SetTime(300000);
        }
    }
    // Points of members 1..4 in the round of class table 0; -1 for a member without a row.
    static std::vector<int> ClassZeroRound(uint8_t round) {
        ChampTable& table = gChampionship.GetClassTable(0);
        std::vector<int> points;
        for (uint16_t m = 1; m <= 4; ++m)
            points.push_back(table.HasRow(m) ? table.GetRow(m).GetRoundPoints(round, false) : -1);
        return points;
    }
};

TEST_F(ChampionshipScoringTest, MeetingScoresOneRoundOrOneRoundPerLeg) {
    // Places earn 10, 9, 8 and 7, and each winner gets one more. Qualifying gives member 3 11
    // points, member 1 9 and member 2 8. Legs 0 and 2 give member 4 11, member 2 9, member 1 8 and
    // member 3 7. The sums for members 1 to 4 are 17, 17, 18 and 11.
    const std::vector<int> legsZeroAndTwo = {17, 17, 18, 11};
    // In leg 1 members 1 and 2 change places, which makes 9 + 9 = 18 and 8 + 8 = 16.
    const std::vector<int> legOne = {18, 16, 18, 11};
    const std::vector<int> none = {0, 0, 0, 0};
    struct Case {
        const char* what;
        uint8_t finalRounds;
        uint8_t pointsFor;
        uint8_t mode;
        uint8_t round;
        uint8_t nextRound;
        std::map<uint8_t, std::vector<int>> rounds;
    };
    // Per leg, the qualifying points are given again for each leg, so three legs fill three rounds
    // even when the finals earn nothing. With one leg, or with no finals, a single round is
    // filled. The -1 belongs to member 4, who has no qualifying result and so gets no row.
    for (const Case& c : std::vector<Case>{
             {"overall result", 3, ChampPointsFor_Both, ChampMultiLegMode_Overall, 0, 1,
              {{0, legsZeroAndTwo}, {1, none}}},
             {"per leg", 3, ChampPointsFor_Both, ChampMultiLegMode_PerLeg, 0, 3,
              {{0, legsZeroAndTwo}, {1, legOne}, {2, legsZeroAndTwo}, {3, none}}},
             {"per leg, qualifying only", 3, ChampPointsFor_Qualifying, ChampMultiLegMode_PerLeg, 0, 3,
              {{0, {9, 8, 11, -1}}, {1, {9, 8, 11, -1}}, {2, {9, 8, 11, -1}}, {3, {0, 0, 0, -1}}}},
             {"per leg of one leg", 1, ChampPointsFor_Both, ChampMultiLegMode_PerLeg, 2, 3,
              {{2, legsZeroAndTwo}, {3, none}}},
             {"per leg without finals", 0, ChampPointsFor_Qualifying, ChampMultiLegMode_PerLeg, 4, 5,
              {{4, {9, 8, 11, -1}}, {5, {0, 0, 0, -1}}}},
         }) {
        // Rows left from the case before would show 0 where a member should have no row.
        for (ChampTable* table : {&gChampionship.GetClassTable(0), &gChampionship.GetClassTable(1)})
            for (uint16_t m = 1; m <= 5; ++m)
                table->RemoveMember(m);
        gMeeting.SetFinalRounds(c.finalRounds);
        gChampionship.SetPointsFor(c.pointsFor);
        gChampionship.AddRoundPoints(c.round, false, c.mode);
        // The next round is the one behind the last round filled.
        EXPECT_EQ(gChampionship.GetNextRound(), c.nextRound) << c.what;
        EXPECT_EQ(gChampionship.GetMultiLegMode(), c.mode) << c.what;
        for (const auto& [round, points] : c.rounds)
            EXPECT_EQ(ClassZeroRound(round), points) << c.what << ", round " << int(round);
    }
}

TEST_F(ChampionshipScoringTest, OtherTablesAndAbilities) {
    gChampionship.AddRoundPoints(0, true, ChampMultiLegMode_Overall);
    // Alone in class 1, member 5 wins both parts: 5 + 1 in qualifying and 5 + 1 in the final.
    EXPECT_EQ(gChampionship.GetClassTable(1).GetRow(5).GetRoundPoints(0, false), 12);
    ChampTable& formula = gChampionship.GetFormulaTable(0, 0);
    // Members 1 and 4 are placed among themselves. Member 3 led the qualifying but is not in this
    // formula, so the extra point goes to member 1.
    EXPECT_EQ(formula.GetMemberCount(), 2);
    EXPECT_EQ(formula.GetRow(1).GetRoundPoints(0, false), 6);  // 3 + 1 in qualifying, 2 in the final
    // Member 4 wins the final with 3 + 1 and has no qualifying result to add.
    EXPECT_EQ(formula.GetRow(4).GetRoundPoints(0, false), 4);
    EXPECT_EQ(gChampionship.GetClassTable(1).GetMemberCount(), 1);

    // Of the most a round can give (22 in class 0, 12 in class 1).
    EXPECT_EQ(gArchive.GetMember(3).GetAbility(), 82);
    EXPECT_EQ(gArchive.GetMember(4).GetAbility(), 50);
    EXPECT_EQ(gArchive.GetMember(5).GetAbility(), 100);

    // Members of a type without points take no part (nor, then, members without a type).
    for (uint16_t m : {1, 2, 4})
        gArchive.GetMember(m).SetMemberType(0);
    gArchive.GetMember(3).SetMemberType(1);
    Championship::MemberTypes types = gChampionship.GetMemberTypes();
    types[1] = 0;
    gChampionship.SetMemberTypes(types);
    // Keep scores with the mode stored by the award before, here the overall result.
    gChampionship.AddRoundPoints(1, false, ChampMultiLegMode_Keep);
    // Member 3 has the type without points, and the others move up: member 1 gets 11 + 8, member 2
    // gets 9 + 9, and member 4 gets 11 from the final. The 0 of member 3 stands in the row made by
    // the first award.
    EXPECT_EQ(ClassZeroRound(1), (std::vector<int>{19, 18, 0, 11}));
}

// Members 3, the qualifying's winner, and 5 are deleted from the archive after the meeting: they
// score nothing, the drivers behind them move up a place, and the update names them.
TEST_F(ChampionshipScoringTest, MembersNoLongerInTheArchiveScoreNothingAndAreNamed) {
    gChampionship.SetPointsFor(ChampPointsFor_Qualifying);
    // An empty list means that nobody was passed over.
    EXPECT_EQ(gChampionship.AddRoundPoints(0, false, ChampMultiLegMode_Overall), std::vector<uint16_t>{});
    EXPECT_EQ(ClassZeroRound(0), (std::vector<int>{9, 8, 11, -1}));
    gArchive.DeleteMember(5);
    gArchive.DeleteMember(3);
    // The numbers come back in ascending order, although 5 was deleted first.
    EXPECT_EQ(gChampionship.AddRoundPoints(1, false, ChampMultiLegMode_Keep), (std::vector<uint16_t>{3, 5}));
    // Member 1 now leads the qualifying with 10 + 1 and member 2 gets 9. The deleted member 3
    // keeps the row from round 0, with 0 for this round.
    EXPECT_EQ(ClassZeroRound(1), (std::vector<int>{11, 9, 0, -1}));
    EXPECT_EQ(gChampionship.GetClassTable(1).GetRow(5).GetRoundPoints(1, false), 0);
    EXPECT_EQ(Championship::PassedOverText({3, 5}), "Points of archive no. 3, 5 passed over: no longer in the archive");
}

TEST_F(ChampionshipScoringTest, LegsBeyondTheRoundsStopTheAward) {
    // With 10 rounds, leg 0 goes into the last one, index 9, and leg 1 would need index 10, which
    // the message counts as 11.
    EXPECT_EQ(RaisedText([] { gChampionship.AddRoundPoints(9, false, ChampMultiLegMode_PerLeg); }),
              "11 is not a valid round number.");
    // What was awarded before the error stays in the table. Class 1 was not reached, and the next
    // round has not moved.
    EXPECT_EQ(ClassZeroRound(9), (std::vector<int>{17, 17, 18, 11}));
    EXPECT_EQ(gChampionship.GetClassTable(1).GetMemberCount(), 0);
    EXPECT_EQ(gChampionship.GetNextRound(), 0);

    // The result shows that the stopped award had already stored its mode: Keep scores per leg,
    // and three legs move the next round to 3.
    gChampionship.AddRoundPoints(0, false, ChampMultiLegMode_Keep);
    EXPECT_EQ(gChampionship.GetNextRound(), 3);
    // The number of rounds may not fall below the three already scored, but it may come down to
    // exactly three.
    EXPECT_EQ(RaisedText([] { gChampionship.SetNoOfRounds(2); }), "2 is not a valid number of rounds.");
    gChampionship.SetNoOfRounds(3);

    EXPECT_EQ(RaisedText([] { gChampionship.AddRoundPoints(3, false, 0); }), "4 is not a valid round number.");
    gMeeting.Reset(true);
    // Comparing with the text of the exception itself keeps the test independent of its wording.
    EXPECT_EQ(RaisedText([] { gChampionship.AddRoundPoints(0, false, 0); }),
              RaisedText([] { throw NoMeetingException(); }));
}

TEST_F(ChampionshipScoringTest, ARefusedReScoringKeepsEveryTableAndOption) {
    struct Case {
        const char* what;
        uint8_t qualifyingRounds;
        uint8_t finalRounds;
        uint8_t code;
    };
    for (const Case& c : std::vector<Case>{
             {"no qualifying", 0, 3, MessageCode_NoQualifyingRounds},
             {"no finals", 2, 0, MessageCode_NoFinalRounds},
         }) {
        // The case before has changed the meeting, so it is first put back to rounds that can be
        // scored.
        gMeeting.SetQualifyingRounds(2);
        gMeeting.SetFinalRounds(3);
        gChampionship.AddRoundPoints(0, false, ChampMultiLegMode_Overall);
        std::string before = home.File("before.kch"), after = home.File("after.kch");
        // The saved file serves as a picture of the tables and options. Comparing it with a later
        // save shows any change, such as points added or the per leg mode taken over from the
        // refused call.
        gChampionship.SaveAs(before.c_str());

        // Points are given for qualifying and finals, so a meeting that lacks either part has to
        // be refused before a table is touched.
        gMeeting.SetFinalRounds(c.finalRounds);
        gMeeting.SetQualifyingRounds(c.qualifyingRounds);
        try {
            gChampionship.AddRoundPoints(0, true, ChampMultiLegMode_PerLeg);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), c.code) << c.what;
        }
        // This has to be checked before the next SaveAs, which would mark the championship as
        // saved.
        EXPECT_FALSE(gChampionship.IsModified()) << c.what;
        gChampionship.SaveAs(after.c_str());
        EXPECT_EQ(FileBytes(after), FileBytes(before)) << c.what;
    }
}

}  // namespace
