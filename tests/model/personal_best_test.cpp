/*
 * Checks the personal bests store at three levels: its .kpb file byte by byte, the lists it builds
 * from results, and the results it takes from an open meeting. The file tests save, damage and
 * reload stores in a temporary home. The list tests add results directly and compare ids, which
 * the store hands out from 1 in the order of adding. The meeting tests share a fixture that fills
 * the global archive and meeting, so its tear-down has to empty both for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/personalbests/PersonalBestManager.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/errors/StatusMessageSink.h"
#include "support/ByteBuilder.h"
#include "support/FileContents.h"
#include "support/TempHome.h"

namespace {

std::vector<std::string> StoresIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // The next readdir may overwrite the entry, so the name is copied into a string. The order is
    // the directory's own, not sorted.
    while (dirent* entry = readdir(dir))
        if (strstr(entry->d_name, ".kpb"))
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

std::vector<uint32_t> Ids(const PersonalBestList& list)
{
    std::vector<uint32_t> ids;
    for (const CPersonalBestResult* result : list)
        ids.push_back(result->GetResultId());
    return ids;
}

TEST(PersonalBestFile, EmptyStoreIsTwelveBytesAndFourResultsKeepTheirLayout)
{
    TempHome home;
    CPersonalBestManager store;
    store.Save(home.File("empty.kpb").c_str());
    // The leading 8 is the size of what follows it: U16 counts of classes and meetings and a U32
    // count of results, 2 + 2 + 4.
    EXPECT_EQ(FileBytes(home.File("empty.kpb")), Bytes().U32(8).U16(0).U16(0).U32(0).v);

    int16_t touring = store.FindOrAddClass("Touring");
    int16_t meeting = store.FindOrAddMeeting("05/03/2026", "Spring Cup");
    store.AddResult(0, meeting, touring, "Ann Lee", BasicResult(20, 30100, 1450));
    store.AddResult(0, meeting, touring, "Bob Ray", BasicResult(19, 30500, 1500));
    store.AddResult(2, meeting, touring, "Cy Dunn", BasicResult(21, 30000, 1400));
    // This name has 20 characters and a stored name keeps 19, so the last letter is dropped,
    // although the field in the file is 21 bytes wide.
    store.AddResult(2, meeting, touring, "Twenty Characters Xy", BasicResult(18, 29000, 0));
    store.Save(home.File("four.kpb").c_str());

    Bytes expected;
    // The store's size value leaves out the 4-byte size in front of each nested record: it is 269,
    // while 293 bytes follow it, 24 more for the sizes of the six records.
    expected.U32(2 + 23 + 2 + 78 + 4 + 4 * 40).U16(1);
    expected.U32(23).U16(1).Text("Touring", 21).U16(1);
    expected.U32(78).U16(1).Text("05/03/2026", 11).Text("Spring Cup", 65).U32(4);
    struct Row {
        uint32_t time;
        uint16_t laps;
        uint32_t best;
        uint8_t track;
        const char* name;
    };
    uint32_t id = 1;
    for (const Row& r : {Row{30100, 20, 1450, 0, "Ann Lee"}, Row{30500, 19, 1500, 0, "Bob Ray"},
                         Row{30000, 21, 1400, 2, "Cy Dunn"}, Row{29000, 18, 0, 2, "Twenty Characters X"}})
        expected.U32(40).U32(r.time).U16(r.laps).U32(r.best).U32(id++).U8(r.track).U16(1).U16(1)
            .Text(r.name, 21);
    std::vector<uint8_t> written = FileBytes(home.File("four.kpb"));
    // 297 bytes: 12 for the store's size and three counts, 4 + 23 for the class, 4 + 78 for the
    // meeting and 4 + 40 for each result.
    ASSERT_EQ(written.size(), 12u + 27 + 82 + 4 * 44);
    EXPECT_EQ(written, expected.v);

    CPersonalBestManager loaded;
    loaded.Load(home.File("four.kpb").c_str());
    // Saving the loaded store again shows that reading lost or changed no field, without a getter
    // for each.
    loaded.Save(home.File("again.kpb").c_str());
    EXPECT_EQ(FileBytes(home.File("again.kpb")), written);
    EXPECT_STREQ(loaded.GetResults()[3].GetDriverName(), "Twenty Characters X");
}

TEST(PersonalBestFile, DamagedStoreRaisesItsKindAndIsMovedAsideAtStartUp)
{
    TempHome home;
    std::string path = home.File("PersonalBests.kpb");
    CPersonalBestManager store;
    store.AddResult(0, store.FindOrAddMeeting("d", "m"), store.FindOrAddClass("c"), "Ann", BasicResult(3, 100));
    store.Save(path.c_str());
    std::vector<uint8_t> good = FileBytes(path);
    std::vector<uint8_t> cut(good.begin(), good.end() - 10);  // ends inside the result record
    std::vector<uint8_t> beyond = good;  // a size value beyond the end of the file
    beyond[2] = 0xFF;
    // Bytes 0 to 3 hold the store's size and 4 to 5 the class count, so the class record's size
    // starts at byte 6. The store's size is 2 + 23 + 2 + 78 + 4 + 40 = 149 here and stays right;
    // only the inner value goes past it.
    std::vector<uint8_t> classBeyond = good;  // the class record's size value beyond the store's
    classBeyond[6] = 0xFF;
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cut file has to come last: each round overwrites the same path, and the start-up check
    // below opens what the loop left there and expects the cut bytes in the moved file.
    for (const Damage& d : std::vector<Damage>{{"a size beyond the file", beyond},
                                               {"a class beyond the store", classBeyond},
                                               {"empty", {}},
                                               {"cut inside the result", cut}}) {
        WriteFile(path, d.bytes);
        CPersonalBestManager damaged;
        damaged.AddResult(0, 1, 1, "Kept", BasicResult(1, 1));
        try {
            damaged.Load(path.c_str());
            // ADD_FAILURE records the failure without leaving the test, so the remaining kinds of
            // damage are still tried.
            ADD_FAILURE() << d.what << " loaded";
        } catch (const FileLoadException& e) {
            EXPECT_EQ(e.GetFileKind(), FileKind_PersonalBests) << d.what;
            EXPECT_STREQ(e.GetFileName(), path.c_str());
        }
        EXPECT_EQ(damaged.GetResults().size(), 1u) << d.what;  // a failed load changes nothing
    }

    std::vector<std::string> messages;
    // The callback refers to the local messages, so it has to be taken out again before this
    // function returns.
    StatusMessageSink::SetCallback([&](const char* text) { messages.push_back(text); });
    CPersonalBestManager opened;
    // Unlike Load, Open lets no exception out for a damaged file: it leaves the store empty, moves
    // the file aside and tells the new name in one message.
    opened.Open(path.c_str());
    StatusMessageSink::SetCallback(nullptr);
    EXPECT_TRUE(opened.GetResults().empty() && opened.GetClasses().empty() && opened.GetMeetings().empty());
    ASSERT_EQ(messages.size(), 1u);
    std::vector<std::string> files = StoresIn(home.Path());
    // A single .kpb file means the damaged store was moved, not copied, and no empty one was
    // written in its place.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0], "PersonalBests.kpb");
    EXPECT_EQ(files[0].rfind("PersonalBests-", 0), 0u);
    EXPECT_NE(messages[0].find(files[0]), std::string::npos);
    EXPECT_EQ(FileBytes(home.File(files[0])), cut);

    opened.Open(home.File("missing.kpb").c_str());  // first run: nothing to tell
    EXPECT_EQ(messages.size(), 1u);
}

TEST(PersonalBestFile, FailedSaveRaisesItsKindAndKeepsTheOldFile)
{
    TempHome home;
    std::string path = home.File("PersonalBests.kpb");
    CPersonalBestManager store;
    store.Save(path.c_str());
    std::vector<uint8_t> before = FileBytes(path);
    // With a class added the store no longer matches the saved file, so writing it there would
    // show as changed bytes.
    store.FindOrAddClass("Touring");
    try {
        store.Save(home.File("no/such/folder.kpb").c_str());
        FAIL() << "saved into a missing folder";
    } catch (const FileSaveException& e) {
        EXPECT_EQ(e.GetFileKind(), FileKind_PersonalBests);
    }
    EXPECT_EQ(FileBytes(path), before);
}

TEST(PersonalBestLists, BestsRunBestFirstAndLaterEqualResultsWin)
{
    CPersonalBestManager store;
    int16_t buggy = store.FindOrAddClass("Buggy");
    int16_t other = store.FindOrAddClass("Truck");
    store.AddResult(1, 1, buggy, "Cy", BasicResult(20, 30000));    // 1
    store.AddResult(1, 1, buggy, "Ann", BasicResult(20, 30000));   // 2: equal to Cy's
    store.AddResult(1, 2, buggy, "Cy", BasicResult(20, 30000));    // 3: equal, later: Cy's best
    store.AddResult(1, 2, buggy, "Bob", BasicResult(21, 31000));   // 4: most laps
    store.AddResult(1, 2, buggy, "Ann", BasicResult(19, 25000));   // 5: worse than Ann's 2
    store.AddResult(1, 2, buggy, "Dee", BasicResult(20, 0));       // 6: no time ranks below any time
    store.AddResult(0, 2, buggy, "Ann", BasicResult(30, 1000));    // other track
    store.AddResult(1, 2, other, "Ann", BasicResult(30, 1000));    // other class

    PersonalBestList best;
    // Laps count first, then the shorter time, with one result per driver: Bob's 21 laps lead,
    // Cy's 3 and Ann's 2 tie at 20 laps in 30000, and Dee's 20 laps without a time come last.
    store.BestResults(1, buggy, best);
    // Of equal bests, the name later in byte order comes first.
    EXPECT_EQ(Ids(best), (std::vector<uint32_t>{4, 3, 2, 6}));

    PersonalBestList ann;
    // Gives all of one driver's results for the track and class, best first, not just the best;
    // Ann's results 7 and 8 fall out by track and by class.
    store.DriverResults("Ann", 1, buggy, ann);
    EXPECT_EQ(Ids(ann), (std::vector<uint32_t>{2, 5}));

    std::vector<std::string> names;
    store.DriverNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cy", "Dee"}));

    std::vector<CPersonalBestResultList> lists;
    // One list for each pair of track and class that has results: 0 Buggy, 1 Buggy, 1 Truck. The
    // second holds 4 of its six results, because only a driver's best goes in.
    store.BuildResultLists(lists);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].track, 0);
    EXPECT_EQ(lists[1].className, "Buggy");
    EXPECT_EQ(lists[1].results.size(), 4u);
    EXPECT_EQ(lists[2].className, "Truck");
}

TEST(PersonalBestLists, DeletingMergingAndRenaming)
{
    CPersonalBestManager store;
    for (const char* name : {"A", "B", "C"})
        store.FindOrAddClass(name);
    EXPECT_EQ(store.FindOrAddClass("b"), 2);  // letter case ignored
    // Once the highest id is deleted it is given out again, so an id kept from before the deletion
    // can come to mean another class.
    store.DeleteClass(3);
    EXPECT_EQ(store.FindOrAddClass("D"), 3);  // the last id plus 1

    // The arguments are track, meeting, class, name and result. The ids are taken as given:
    // meetings 1 and 2 are not added until further down.
    store.AddResult(0, 1, 1, "Ann", BasicResult(5, 500));
    store.AddResult(0, 1, 2, "Ann", BasicResult(6, 500));
    store.AddResult(0, 2, 2, "ann", BasicResult(7, 500));
    store.MergeClasses(2, 2);  // into itself: nothing is lost
    EXPECT_EQ(store.GetResults().size(), 3u);
    // The results of class 1 move to class 2 and class 1 goes, which leaves B and D.
    store.MergeClasses(1, 2);
    EXPECT_EQ(store.GetClasses().size(), 2u);
    EXPECT_EQ(store.GetResults()[0].GetClassId(), 2);

    // Driver names are matched with letter case, unlike class names, so "ann" is left alone. The
    // new name is cut to 19 characters, and DeleteDriver below is given that cut form.
    store.RenameDriver("Ann", "Annabel With A Long Surname");
    EXPECT_STREQ(store.GetResults()[0].GetDriverName(), "Annabel With A Long");
    EXPECT_STREQ(store.GetResults()[2].GetDriverName(), "ann");
    store.DeleteDriver("Annabel With A Long", 0, 2);
    ASSERT_EQ(store.GetResults().size(), 1u);
    store.FindOrAddMeeting("d1", "one");
    store.FindOrAddMeeting("d2", "two");
    // The one result left was filed under meeting 2, so it goes with the meeting.
    store.DeleteMeeting(2);
    EXPECT_TRUE(store.GetResults().empty());
    EXPECT_EQ(store.GetMeetings().size(), 1u);
    EXPECT_EQ(store.FindMeeting(2), nullptr);
    EXPECT_EQ(store.FindOrAddMeeting("D1", "ONE"), 1);
}

// A meeting of three booked drivers with results in two qualifying rounds and one final.
class PersonalBestMeeting : public ::testing::Test {
protected:
    TempHome home;  // the exceptions open the debug trace here

    // Bookings name archive members by number, so the archive is filled first. With two qualifying
    // rounds and one final, round indexes 0 and 1 are qualifying and 2 is the final.
    void SetUp() override
    {
        gArchive.New();
        gArchive.GetClass(0).Set("Buggy");
        gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 255, 0, {}, 255, 255, 0, 0), true);
        gArchive.AddMember(ArchiveMember(2, "Bob Ray", 0, 255, 0, {}, 255, 255, 0, 0), true);
        gArchive.AddMember(ArchiveMember(3, "Cy Dunn", 0, 255, 0, {}, 255, 255, 0, 0), true);
        gMeeting.New(true);
        gMeeting.SetDescription("Spring Cup");
        gMeeting.SetTrackNumber(4);
        gMeeting.SetQualifyingRounds(2);
        gMeeting.SetFinalRounds(1);
        for (uint16_t member : {1, 2, 3})
            gMeeting.AddDriver(Driver(member, false, 255, 255, 255, 0));
        SetResult(1, 0, 10, 3000);
        SetResult(1, 1, 11, 3100);
        SetResult(1, 2, 14, 3000);  // the final
        SetResult(2, 2, 12, 3000);  // only a final
    }
    void TearDown() override
    {
        gMeeting.Reset(true);
        gArchive.Reset(false);
    }
    // The member has to be booked. GetRoundResult gives a reference, so the laps and time go
    // straight into the meeting that AddMeetingResults reads.
    static void SetResult(uint16_t member, uint8_t round, uint16_t laps, uint32_t time)
    {
        RaceResult& result = gMeeting.GetBookedDriver(member).GetRoundResult(round);
        result.SetLaps(laps);
        result.SetTime(time);
    }
    CPersonalBestManager store;
};

TEST_F(PersonalBestMeeting, RoundsConsideredAndReAddingReplaces)
{
    // With false only the qualifying rounds count: Ann's 11 laps in 3100 beat her 10 in 3000, as
    // laps come before time.
    store.AddMeetingResults(gArchive, gMeeting, false);
    ASSERT_EQ(store.GetResults().size(), 1u);  // no results for Bob in qualifying, none at all for Cy
    EXPECT_EQ(store.GetResults()[0].GetLaps(), 11);
    EXPECT_EQ(store.GetResults()[0].GetTrack(), 4);
    EXPECT_STREQ(store.GetResults()[0].GetDriverName(), "Ann Lee");
    EXPECT_STREQ(store.GetClasses()[0].GetName(), "Buggy");

    // With true the final counts too: Ann's 14 laps replace her 11 and Bob's 12 come in. The
    // meeting is recognised as already stored, so nothing is doubled.
    store.AddMeetingResults(gArchive, gMeeting, true);
    ASSERT_EQ(store.GetResults().size(), 2u);
    EXPECT_EQ(store.GetMeetings().size(), 1u);
    EXPECT_EQ(store.GetResults()[0].GetLaps(), 14);
    EXPECT_EQ(store.GetResults()[1].GetMeetingId(), store.GetResults()[0].GetMeetingId());

    gMeeting.SetFinalRounds(0);
    gMeeting.SetQualifyingRounds(0);
    // The new description makes this a different meeting to the store, so the two Spring Cup
    // results are not up for replacement.
    gMeeting.SetDescription("No rounds");
    store.AddMeetingResults(gArchive, gMeeting, false);
    EXPECT_EQ(store.GetResults().size(), 2u);  // a meeting without rounds adds nothing
}

TEST_F(PersonalBestMeeting, AMemberNoLongerInTheArchiveIsPassedOverAndAClasslessOneIsFiledUnknown)
{
    // Deleted after the booking, Ann has no name left to file her results under; Bob's and Cy's go in.
    SetResult(3, 0, 9, 2000);
    gArchive.DeleteMember(1);
    store.AddMeetingResults(gArchive, gMeeting, true);
    ASSERT_EQ(store.GetResults().size(), 2u);
    EXPECT_STREQ(store.GetResults()[0].GetDriverName(), "Bob Ray");
    EXPECT_STREQ(store.GetResults()[1].GetDriverName(), "Cy Dunn");
    EXPECT_EQ(store.GetResults()[1].GetLaps(), 9);

    gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 255, 0, {}, 255, 255, 0, 0), true);
    // Class 255 has no name in this archive, so her results go under a placeholder class, added
    // beside Buggy.
    gArchive.GetMember(1).SetClass(255);
    store.AddMeetingResults(gArchive, gMeeting, true);
    ASSERT_EQ(store.GetClasses().size(), 2u);
    EXPECT_STREQ(store.GetClasses()[1].GetName(), "???????????????");
}

// "Name laps" of every stored result, in name order.
std::vector<std::string> NamesAndLaps(const CPersonalBestManager& store)
{
    std::vector<std::string> texts;
    for (const CPersonalBestResult& result : store.GetResults())
        texts.push_back(std::string(result.GetDriverName()) + " " + std::to_string(result.GetLaps()));
    // Sorting keeps the comparison independent of the order in the store, which replacing results
    // may change.
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Ann, a duplicate, is deleted after the meeting's results were stored; they are added again once
// Bob's final is corrected.
TEST_F(PersonalBestMeeting, ASecondAddKeepsTheStoredBestOfADriverPassedOverAndReplacesTheOthers)
{
    SetResult(3, 0, 9, 2000);
    // The returned list holds the archive numbers passed over; it is empty when every booked
    // member was found.
    EXPECT_EQ(store.AddMeetingResults(gArchive, gMeeting, true), std::vector<uint16_t>{});
    gArchive.DeleteMember(1);
    SetResult(2, 2, 13, 3000);
    // Ann's 14 laps stay because nothing could take their place, while Bob's 12 give way to 13.
    // Clearing the whole meeting first would lose her result.
    EXPECT_EQ(store.AddMeetingResults(gArchive, gMeeting, true), std::vector<uint16_t>{1});
    EXPECT_EQ(NamesAndLaps(store), (std::vector<std::string>{"Ann Lee 14", "Bob Ray 13", "Cy Dunn 9"}));
    EXPECT_EQ(store.GetMeetings().size(), 1u);

    // Back in the archive, nobody is passed over: the meeting's results are all replaced, as ever.
    gArchive.AddMember(ArchiveMember(1, "Ann Lee", 0, 255, 0, {}, 255, 255, 0, 0), true);
    // Ann is back under the same number and name, so her 15 laps replace the kept 14 instead of
    // standing beside them.
    SetResult(1, 2, 15, 3000);
    EXPECT_EQ(store.AddMeetingResults(gArchive, gMeeting, true), std::vector<uint16_t>{});
    EXPECT_EQ(NamesAndLaps(store), (std::vector<std::string>{"Ann Lee 15", "Bob Ray 13", "Cy Dunn 9"}));
}

TEST(PersonalBestText, NamesTheArchiveNumbersPassedOver)
{
    EXPECT_EQ(CPersonalBestManager::PassedOverText({4}), "Personal bests of archive no. 4 passed over: no longer in the archive");
    EXPECT_EQ(CPersonalBestManager::PassedOverText({4, 17}),
              "Personal bests of archive no. 4, 17 passed over: no longer in the archive");
}

TEST_F(PersonalBestMeeting, NeedsAnArchiveAndAMeeting)
{
    gMeeting.Reset(true);
    try {
        store.AddMeetingResults(gArchive, gMeeting, true);
        FAIL();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 33);
    }
    // With both closed, type 19 comes instead of 33: the archive is checked before the meeting.
    gArchive.Reset(false);
    try {
        store.AddMeetingResults(gArchive, gMeeting, true);
        FAIL();
    } catch (const VantrelException& e) {
        EXPECT_EQ(e.GetType(), 19);
    }
}

}  // namespace
