#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"
#include "model/meeting/Driver.h"
#include "model/meeting/Meeting.h"
#include "model/meeting/MeetingFile.h"
#include "support/EnvironmentOverride.h"
#include "support/ScreenChild.h"
#include "support/TempHome.h"
#include "support/TouringClub.h"
#include "support/XServer.h"

namespace {

// A meeting with the club's archive and championship, both members booked.
std::string SaveClubMeeting(const TempHome& home)
{
    MakeTouringClub();
    gArchive.SaveAs(home.File("club.kar").c_str());
    gChampionship.SaveAs(home.File("cup.kch").c_str());
    gMeeting.New(true);
    gMeeting.SetArchiveFileName(home.File("club.kar").c_str());
    gMeeting.SetChampionshipFileName(home.File("cup.kch").c_str());
    for (uint16_t member : {1, 2})
        gMeeting.AddDriver(Driver(member, false, 255, 255, gArchive.GetMember(member).GetCrystals().front(), 0));
    MeetingFile::SaveAs(gMeeting, home.File("club.kmt").c_str());
    gMeeting.Reset(false);
    gChampionship.Reset(false);
    gArchive.Reset(false);
    return home.File("club.kmt");
}

}  // namespace

// On the X platform, as the program runs on a screen of 800 by 600, at 96, 120 and 144 dots per inch,
// where Qt draws everything larger and the screen holds less, and where Qt is told to draw only the
// font larger, no field of any view of any screen is drawn over another, none covering a field that
// the operator cannot reach then, and none is lower than its text, every member field shown.
TEST(ScreenLayoutOnX, NoFieldOfAnyScreenIsDrawnOverAnotherOrLowerThanItsTextAtEveryFontResolution)
{
    TempHome home;
    const std::string meeting = SaveClubMeeting(home);
    XServer x(800, 600);
    ASSERT_FALSE(x.Display().empty());
    for (const char* scaling : {"1", "0"}) {
        const EnvironmentOverride drawn("QT_ENABLE_HIGHDPI_SCALING", scaling);
        for (const char* dpi : {"96", "120", "144"}) {
            ScreenChild child(VANTREL_SCREEN_CHILD, x.Display(), dpi, meeting, "layout");
            std::vector<std::string> faults;
            std::string line;
            while (!(line = child.ReadLine()).empty() && line != "shown")
                faults.push_back(line);
            const std::string resolution = std::string(dpi) + " dpi" + (scaling[0] == '1' ? "" : ", the font only");
            EXPECT_EQ(line, "shown") << resolution;
            EXPECT_EQ(faults, std::vector<std::string>()) << resolution;
        }
    }
}
