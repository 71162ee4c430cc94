/*
 * Runs the crystal sorter on small meetings and checks which crystal each driver ends up with, and
 * in some tests the trace it writes on the way. Place books drivers in the global archive and
 * meeting and puts them in the race table; the sorter then changes the booked drivers, and
 * CrystalOf reads the result back. Because the archive, meeting, settings and crystal database are
 * global, SetUp has to renew them before each test and before each round of a loop. The trace file
 * is shared by the whole run, so a test notes its size first and reads only what was added since.
 * The last test replaces hand-made cases with random meetings and checks general rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/archive/Archive.h"
#include "model/meeting/Meeting.h"
#include "model/seeding/CrystalSorter.h"
#include "model/settings/CrystalDatabase.h"
#include "model/settings/Settings.h"
#include "runtime/trace/DebugTrace.h"
#include "support/TempHome.h"

namespace {

// United Kingdom table: 0 is 40.665, 1 is 40.675 (band spacing 2), 46 is 2.4 GHz.
constexpr uint8_t c40665 = 0;
constexpr uint8_t c40675 = 1;
constexpr uint8_t c24GHz = 46;

// One home for the whole run: the trace file is opened once per process.
const TempHome& Home() {
    // Built on the first call and kept until the process ends, so the folder with the trace file
    // outlives each single test.
    static TempHome home;
    return home;
}

// One driver to book. The field crystal is what the driver is booked with at the start, while
// crystals lists what the member owns and the sorter may choose from; the first need not be among
// the second.
struct Entry {
    uint16_t member;
    uint8_t race;
    uint8_t crystal;
    std::vector<uint8_t> crystals;
};

class CrystalSorterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The home has to exist before the globals below are touched, since anything they trace
        // goes to the file opened then.
        Home();
        // The crystal constants above are positions in the table of region 0 and mean other
        // frequencies under another region.
        gCrystalDatabase.SelectRegion(0);
        gSettings.ClearBlockedCrystals();
        gArchive.New();
        gMeeting.New(true);
    }

    // Books the entries with their crystals as given and places them in slot order of their race,
    // without any allocation.
    void Place(const std::vector<Entry>& entries) {
        // Counts from 0 for each race, so the order of the entries decides the slots. This matters
        // for the results, because the sorter deals with the later slot first.
        std::map<uint8_t, uint8_t> nextSlot;
        for (const Entry& e : entries) {
            // The owned crystals go to the archive and the current one to the booking; the member
            // number is what ties the two together.
            gArchive.AddMember(ArchiveMember(e.member, "A Driver", 0, 255, 50, e.crystals, 255, 255, 0, 0), true);
            Driver& driver = gMeeting.AddDriver(Driver(e.member, false, 255, 255, e.crystal, 0));
            // The race table is handed nothing but the driver, so race and car number must be
            // filled in before it is added.
            driver.SetRace(e.race);
            driver.SetCarNo(nextSlot[e.race]++);
            gMeeting.GetRaceTable().AddDriver(driver);
        }
    }

    uint8_t CrystalOf(uint16_t member) { return gMeeting.GetBookedDriver(member).GetCrystal(); }

    // The trace lines written since the test began, without their clock stamps.
    std::vector<std::string> TraceSince(std::streamoff start) {
        // Lines still in the buffer would be missing from the file read next.
        FlushDebugTrace();
        std::ifstream in(DebugTraceFileName());
        in.seekg(start);
        std::vector<std::string> lines;
        // The stamp takes 11 characters. A line holding just the stamp becomes an empty string,
        // and a shorter one is kept whole because substr throws when it starts past the end.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() >= 11 ? line.substr(11) : line);
        return lines;
    }

    std::streamoff TraceSize() {
        // Opening the trace first makes sure there is a file to measure, even when no earlier test
        // has traced anything.
        OpenDebugTrace();
        FlushDebugTrace();
        std::ifstream in(DebugTraceFileName(), std::ios::ate);
        return in.tellg();
    }
};

// One meeting with the two optional checks to sort it under. The map expected goes from member
// number to final crystal, with 255 for none.
struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool adjacent;
    bool neighbour;
    std::map<uint16_t, uint8_t> expected;
};

TEST_F(CrystalSorterTest, ChoosesCrystalsByTheRules) {
    // In the chain case member 1 is in the last slot and goes first. It needs crystal 1, so 2
    // would move to 10, 3 to 20 and 4 to 31. That is one move too deep, so member 1 gets 255 and
    // the others stay. In the wrap case races 0 and 2 of three are neighbours, so member 1 leaves
    // crystal 5 for 8.
    const std::vector<Case> cases = {
        {"same crystal, no other: the later slot gives way", {{1, 0, 5, {5}}, {2, 0, 5, {5}}}, false, false,
         {{1, 5}, {2, 255}}},
        {"adjacent entries, a clear crystal to move to", {{1, 0, c40665, {c40665}}, {2, 0, c40675, {c40675, 10}}},
         true, false, {{1, c40665}, {2, 10}}},
        {"adjacent entries, nothing else: kept at a later attempt",
         {{1, 0, c40665, {c40665}}, {2, 0, c40675, {c40675}}}, true, false, {{1, c40665}, {2, c40675}}},
        {"adjacent entries without the adjacent check", {{1, 0, c40665, {c40665}}, {2, 0, c40675, {c40675, 10}}},
         false, false, {{1, c40665}, {2, c40675}}},
        {"2.4 GHz never clashes, in its race or the next",
         {{1, 0, c24GHz, {c24GHz, 7}}, {2, 0, c24GHz, {c24GHz, 8}}, {3, 1, c24GHz, {c24GHz, 9}}}, true, true,
         {{1, c24GHz}, {2, c24GHz}, {3, c24GHz}}},
        {"neighbour check wraps from race 0 to the last race",
         {{1, 0, 5, {5, 8}}, {2, 1, 20, {20}}, {3, 2, 5, {5}}}, false, true, {{1, 8}, {2, 20}, {3, 5}}},
        {"without the neighbour check the same crystal in the next race stays",
         {{1, 0, 5, {5, 8}}, {2, 1, 5, {5}}}, false, false, {{1, 5}, {2, 5}}},
        {"blocked crystals are not used", {{1, 0, 5, {5}}, {2, 0, 5, {5, 30, 31}}}, false, false,
         {{1, 5}, {2, 31}}},
        {"moves nest two deep at most: the chain 1 to 10 to 20 to 31 is too long",
         {{4, 0, 20, {20, 31}}, {3, 0, 10, {10, 20}}, {2, 0, 1, {1, 10}}, {1, 0, 1, {1}}}, false, false,
         {{1, 255}, {2, 1}, {3, 10}, {4, 20}}},
        {"a member without crystals ends with none", {{1, 0, 5, {5}}, {2, 0, 5, {}}}, false, false,
         {{1, 5}, {2, 255}}},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not once per case, so without this call the
        // drivers of the previous case would still be booked.
        SetUp();
        // This is a toggle, so it blocks crystal 30 only because SetUp has just cleared the
        // blocks; otherwise every second case would unblock it.
        gSettings.ToggleBlockedCrystal(30);
        Place(c.entries);
        CrystalSorter(gMeeting.GetRaceTable()).SortAllRaces(c.adjacent, c.neighbour);
        for (const auto& [member, crystal] : c.expected)
            EXPECT_EQ(CrystalOf(member), crystal) << c.what << ", member " << member;
        // Suggestions are working values of the search and must be gone afterwards, whether the
        // driver got a crystal or not.
        for (const Entry& e : c.entries)
            EXPECT_EQ(gMeeting.GetBookedDriver(e.member).GetSuggestedCrystal(), cNoCrystal) << c.what;
    }
}

TEST_F(CrystalSorterTest, MovesThePartnerAndTracesTheNesting) {
    // Member 2 (the later slot, processed first) has only crystal 5; member 1 also owns crystal 7.
    Place({{1, 0, 5, {5, 7}}, {2, 0, 5, {5}}});
    // Measured after the booking and right before the sort, so the comparison below sees the lines
    // of the sort alone.
    std::streamoff start = TraceSize();
    CrystalSorter(gMeeting.GetRaceTable()).SortAllRaces(false, false);
    EXPECT_EQ(CrystalOf(1), 7);
    EXPECT_EQ(CrystalOf(2), 5);
    // Each level of nesting indents by three spaces: member 1 is asked to move while member 2 is
    // still being served. When member 1 has its own turn it is already on 7 without a clash, so
    // its selection opens and closes with nothing in between.
    const std::vector<std::string> expected = {
        "000 Selecting best crystal for driver 2",
        "111 Suggesting crystal for driver 2",
        "222 Moving drivers away from driver 2",
        "   111 Suggesting crystal for driver 1",
        "   111 Suggested crystal 7 for driver 1",
        "222 Moved drivers away from driver 2. Success 1",
        "111 Suggested crystal 5 for driver 2",
        "000 Selected best crystal for driver 2",
        "---------------------------------------",
        "",
        "000 Selecting best crystal for driver 1",
        "000 Selected best crystal for driver 1",
        "---------------------------------------",
        "",
    };
    EXPECT_EQ(TraceSince(start), expected);
}

TEST_F(CrystalSorterTest, FailedMovesAreRevertedAndTraced) {
    // Member 3 owns only 5. Moving member 1 off 5 to 10 works, but member 2 on 6 sits too close
    // and cannot move, so the first attempt undoes member 1's move; the third attempt, without the
    // spacing check, moves member 1 again and keeps member 2 where it is.
    Place({{1, 0, 5, {5, 10}}, {2, 0, 6, {6}}, {3, 0, 5, {5}}});
    std::streamoff start = TraceSize();
    // The last two arguments switch the spacing check on and the neighbour check off.
    CrystalSorter(gMeeting.GetRaceTable()).SelectBestCrystal(gMeeting.GetBookedDriver(3), true, true, false);
    // Member 1 is reverted to 255 and not to 5 because the search works on suggestions, and it had
    // none before. The booked crystal is untouched at this point.
    const std::vector<std::string> firstAttempt = {
        "000 Selecting best crystal for driver 3",
        "111 Suggesting crystal for driver 3",
        "222 Moving drivers away from driver 3",
        "   111 Suggesting crystal for driver 1",
        "   111 Suggested crystal 10 for driver 1",
        "   111 Suggesting crystal for driver 2",
        "   222 Moving drivers away from driver 2",
        "   222 Moved drivers away from driver 2. Success 0",
        "   111 Suggested crystal FAILED for driver 2. Crystal now 255",
        "222 Moved drivers away from driver 3. Success 0",
        "111 Reverting driver 1 to crystal 255",
        "111 Suggested crystal FAILED for driver 3. Crystal now 255",
    };
    std::vector<std::string> lines = TraceSince(start);
    // Later attempts add more lines, so only the first is compared. Taking the smaller size keeps
    // a trace that is too short from being padded with empty strings.
    lines.resize(std::min(lines.size(), firstAttempt.size()));
    EXPECT_EQ(lines, firstAttempt);
    EXPECT_EQ(CrystalOf(1), 10);
    EXPECT_EQ(CrystalOf(2), 6);
    EXPECT_EQ(CrystalOf(3), 5);
}

TEST_F(CrystalSorterTest, WithOnlyTheNeighbourRuleItIsKeptBeforeTheSpacing) {
    // Member 2's crystal 5 sits beside member 1's 6 and is repeated by member 3 in the next race.
    // The first attempt cannot clear the spacing clash (its check is off); the second keeps the
    // neighbour rule and moves member 3 to 9.
    Place({{1, 0, 6, {6}}, {2, 0, 5, {5}}, {3, 1, 5, {5, 9}}});
    std::streamoff start = TraceSize();
    // Here the spacing check is off and the neighbour check on, the reverse of the test before.
    EXPECT_TRUE(CrystalSorter(gMeeting.GetRaceTable()).SelectBestCrystal(gMeeting.GetBookedDriver(2), true, false, true));
    EXPECT_EQ(CrystalOf(2), 5);
    EXPECT_EQ(CrystalOf(3), 9);
    std::vector<std::string> lines = TraceSince(start);
    // The end result alone would not show that an attempt failed first; this line of the trace
    // does.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "222 Moved drivers away from driver 2. Success 0"), lines.end());
}

TEST_F(CrystalSorterTest, ClashKindsAndNeighbourRaces) {
    // Nobody owns a crystal here, as CheckClashes compares the crystals the drivers are booked
    // with and moves nobody.
    Place({{1, 0, c40665, {}}, {2, 0, c40675, {}}, {3, 1, c40675, {}}, {4, 0, c40675, {}}});
    CrystalSorter sorter(gMeeting.GetRaceTable());
    std::vector<DriverCrystalClash> clashes;
    ASSERT_TRUE(sorter.CheckClashes(gMeeting.GetBookedDriver(2), true, true, clashes));
    // Two races: the next race is also the previous one and is looked at once.
    ASSERT_EQ(clashes.size(), 3u);
    // Clashes come from the driver's own race in slot order, then from the neighbour race. Member
    // 2 is on 40.675: member 1 on 40.665 is too close, member 4 has the same crystal, and member 3
    // has it one race later.
    EXPECT_EQ(clashes[0].driver->GetMemberNumber(), 1);
    EXPECT_EQ(clashes[0].kind, CrystalClash_TooClose);
    EXPECT_EQ(clashes[1].driver->GetMemberNumber(), 4);
    EXPECT_EQ(clashes[1].kind, CrystalClash_SameCrystal);
    EXPECT_EQ(clashes[2].driver->GetMemberNumber(), 3);
    EXPECT_EQ(clashes[2].kind, CrystalClash_NeighbourRace);
    clashes.clear();
    // Members 2 and 4 are merely too close to member 1, so with the spacing check off nothing
    // remains to report.
    EXPECT_FALSE(sorter.CheckClashes(gMeeting.GetBookedDriver(1), false, false, clashes));
}

TEST_F(CrystalSorterTest, SingleRaceHasNoNeighbours) {
    Place({{1, 0, 5, {}}});
    std::vector<DriverCrystalClash> clashes;
    // With a single race, the next and the previous one both wrap round to the race itself. It
    // must not count as its own neighbour, or the driver could clash with his own crystal.
    EXPECT_FALSE(CrystalSorter(gMeeting.GetRaceTable()).CheckClashes(gMeeting.GetBookedDriver(1), true, true, clashes));
}

// Turns each call into a line of text, so that one comparison covers the order of the calls as
// well as their values.
class RecordingProgress : public CrystalSortProgress {
public:
    void Start(const char* action, bool autoClose) override {
        // The suffix appears when autoClose is set. The expected start line has none, so the test
        // also checks that the sorter passes false.
        events.push_back(std::string("start ") + action + (autoClose ? " auto" : ""));
    }
    void SetProgress(int percent) override { events.push_back(std::to_string(percent)); }
    void Finish() override { events.push_back("finish"); }
    std::vector<std::string> events;
};

TEST_F(CrystalSorterTest, ReportsProgressPerRace) {
    Place({{1, 0, 5, {5}}, {2, 1, 6, {6}}, {3, 2, 7, {7}}});
    RecordingProgress progress;
    SetCrystalSortProgress(&progress);
    CrystalSorter(gMeeting.GetRaceTable()).SortAllRaces(true, true);
    // The pointer refers to a local object, so it is taken back before that object goes out of
    // scope.
    SetCrystalSortProgress(nullptr);
    // Percentages are rounded down after each of the three races: 100 / 3 gives 33, 200 / 3 gives
    // 66, and the last gives 100.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"start Sorting Crystals", "33", "66", "100", "finish"}));
}

// Many random meetings: afterwards no race holds two cars on one crystal of a checked band, every
// crystal is one of the driver's own (or none), and no suggestion is left behind.
TEST_F(CrystalSorterTest, RandomMeetingsEndWithoutSharedCrystals) {
    // The fixed seed gives the same numbers on each run, so a failure can be repeated from the
    // meeting number in its message.
    std::mt19937 random(20261218);
    // With eleven crystals for up to eight cars a race, clashes are frequent. Close neighbours
    // such as 0 to 6 also bring the spacing rule into play.
    const std::vector<uint8_t> pool = {0, 1, 2, 3, 4, 5, 6, 34, 35, 36, c24GHz};
    for (int meeting = 0; meeting < 150; ++meeting) {
        // Member numbers start at 1 again in each round, so the bookings of the last meeting must
        // be gone first.
        SetUp();
        std::vector<Entry> entries;
        int races = 1 + random() % 5;
        uint16_t member = 1;
        for (int race = 0; race < races; ++race) {
            int cars = 1 + random() % 8;
            for (int car = 0; car < cars; ++car) {
                std::set<uint8_t> own;
                // Zero to three crystals, so drivers who own none are covered too. The set drops
                // repeats, and the loop still ends because the pool is larger than three.
                int count = random() % 4;
                while (static_cast<int>(own.size()) < count)
                    own.insert(pool[random() % pool.size()]);
                // About one driver in three starts without a crystal. The others may start on one
                // they do not own, which is why the ownership check at the end also accepts the
                // starting crystal.
                uint8_t start = random() % 3 == 0 ? cNoCrystal : pool[random() % pool.size()];
                entries.push_back({member++, static_cast<uint8_t>(race), start, {own.begin(), own.end()}});
            }
        }
        Place(entries);
        // The two checks are drawn at random as well, since the rule against shared crystals
        // within a race has to hold under each combination.
        CrystalSorter(gMeeting.GetRaceTable()).SortAllRaces(random() % 2, random() % 2);
        for (int race = 0; race < races; ++race) {
            std::vector<Driver*> drivers;
            gMeeting.GetRaceDrivers(drivers, race);
            std::set<uint8_t> used;
            for (Driver* d : drivers) {
                uint8_t crystal = d->GetCrystal();
                EXPECT_EQ(d->GetSuggestedCrystal(), cNoCrystal);
                // Any number of drivers may be without a crystal or on 2.4 GHz, so neither counts
                // as sharing.
                if (crystal == cNoCrystal || crystal == c24GHz)
                    continue;
                // The insert reports false when the crystal is already in the set, meaning that a
                // second car in this race holds it.
                EXPECT_TRUE(used.insert(crystal).second) << "meeting " << meeting << " race " << race;
            }
        }
        for (const Entry& e : entries) {
            uint8_t crystal = CrystalOf(e.member);
            bool own = crystal == cNoCrystal || crystal == e.crystal ||
                       std::find(e.crystals.begin(), e.crystals.end(), crystal) != e.crystals.end();
            EXPECT_TRUE(own) << "meeting " << meeting << " member " << e.member;
        }
    }
}

}  // namespace
