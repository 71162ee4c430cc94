/*
 * Looks a member's car up in gLapCounter, holding its lock over the whole walk through the cars.
 */
#include "support/CarLaps.h"

#include "timing/race/LapCounter.h"

int CarLaps(uint16_t member)
{
    gLapCounter.Lock();
    int laps = -2;
    for (const LapCounter::Car& car : gLapCounter.GetCars())
        if (car->GetMemberNumber() == member)
            laps = car->GetState() == DriverRaceData::State_Waiting ? -1 : car->GetLaps();
    gLapCounter.Unlock();
    return laps;
}
