/*
 * Fills the global archive and championship in place, so both stay filled until the test resets
 * them.
 */
#include "support/TouringClub.h"

#include "model/archive/Archive.h"
#include "model/championship/Championship.h"

void MakeTouringClub()
{
    gArchive.New();
    gArchive.GetClass(0).Set("Touring");
    gArchive.AddMember(ArchiveMember(1, "Sebastian Schumacher", 0, 255, 50, {0}, 255, 255, 0, 0), true);
    gArchive.AddMember(ArchiveMember(2, "Bob Jones", 0, 255, 50, {2}, 255, 255, 0, 0), true);
    gChampionship.New();
    gChampionship.SetNoOfRounds(10);
    gChampionship.SetRoundsToCount(6);
    gChampionship.SetClassTablePoints(0, 20);
    // These are the numbers the two members were given in the archive above.
    for (uint16_t member : {1, 2})
        gChampionship.GetClassTable(0).AddMember(member);
}
