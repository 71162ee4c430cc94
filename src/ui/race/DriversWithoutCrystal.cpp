/*
 * Lists the drivers in one warning, with races counted from one, and opens the finder on Yes.
 */
#include "ui/race/DriversWithoutCrystal.h"

#include <string>

#include "model/meeting/Driver.h"
#include "runtime/errors/MessageBox.h"
#include "ui/race/RaceDriverTexts.h"
#include "ui/race/TCrystalFindDlg.h"

void TellDriversWithoutCrystal(const std::vector<Driver*>& drivers)
{
    if (drivers.empty())
        return;
    std::string text = "No crystal could be given to:\n";
    for (const Driver* driver : drivers) {
        text += MemberName(driver->GetMemberNumber()) + " in Race " + std::to_string(driver->GetRace() + 1) + "\n";
    }
    text += "\nOpen the Frequency Finder?";
    // The finder's pointer is null while no such dialog exists. Taking front() relies on the empty
    // list having returned above.
    if (ShowMessage(text, "Information", MessageButtons_YesNo, MessageIcon_Warning) == cMessageYes && CrystalFindDlg)
        CrystalFindDlg->ShowForRace(drivers.front()->GetRace());
}
