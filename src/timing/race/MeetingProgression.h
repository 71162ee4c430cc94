#pragma once

// The end of a heat: once a race's results are stored, its automatic printouts and web pages are
// made, the meeting moves to the next race or round and is saved; at the end of a phase the operator
// is offered the finals sort, or the meeting's personal bests are stored and the championship update
// offered (or the meeting is over).
class MeetingProgression {
public:
    // Returns while the phase goes on; else raises VantrelQuestion 41 or 42, or MeetingOverException.
    // On the user-interface thread: it changes the meeting, the archive's and the store's data.
    static void RaceCompleted();

private:
    static void MakeAutomaticOutput();
    static void MoveToNextRace();
    static void StorePersonalBests();
};
