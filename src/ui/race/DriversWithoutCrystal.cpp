#include "ui/race/DriversWithoutCrystal.h"

#include <string>

#include "model/archive/Archive.h"
#include "model/meeting/Driver.h"
#include "runtime/errors/MessageBox.h"
#include "ui/race/TCrystalFindDlg.h"

void TellDriversWithoutCrystal(const std::vector<Driver*>& drivers)
{
    if (drivers.empty())
        return;
    std::string text = "No crystal could be given to:\n";
    for (const Driver* driver : drivers) {
        const uint16_t member = driver->GetMemberNumber();
        const std::string name =
            gArchive.MemberExists(member) ? gArchive.GetMember(member).GetName() : "Member " + std::to_string(member);
        text += name + " in Race " + std::to_string(driver->GetRace() + 1) + "\n";
    }
    text += "\nOpen the Frequency Finder?";
    if (ShowMessage(text, "Information", MessageButtons_YesNo, MessageIcon_Warning) == cMessageYes && CrystalFindDlg)
        CrystalFindDlg->ShowForRace(drivers.front()->GetRace());
}
