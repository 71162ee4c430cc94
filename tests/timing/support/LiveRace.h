#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hardware/TimingHardwareController.h"
#include "support/RaceMeeting.h"

class Amb20Simulator;
class AmbRc3Simulator;

// A race of `cars` cars running in real time on the program's race timer, rolling start, minimum lap
// 1 s, timed from a decoder on its real road: AMB System 20 on a pseudo-terminal as COM1, or AMBrc3
// on loopback TCP. The display requests registered before it hear of the race. The program's threads
// run raised as at start-up.
class LiveRace {
public:
    enum Road { Road_PseudoTerminal, Road_Tcp };

    LiveRace(Road road, uint8_t cars);
    ~LiveRace();
    LiveRace(const LiveRace&) = delete;
    LiveRace& operator=(const LiveRace&) = delete;

    // Whether the race timer reached the race within a few seconds.
    bool IsRacing() const;
    // The bytes the decoder sends for a passing of car (from 1) at a race time in hundredths.
    std::vector<uint8_t> Passing(int car, uint32_t hundredths) const;
    // Sends the bytes in one write.
    void Send(const std::vector<uint8_t>& bytes);

private:
    const Road road;
    RaceMeeting meeting;
    std::unique_ptr<Amb20Simulator> serialDecoder;
    std::unique_ptr<AmbRc3Simulator> networkDecoder;
    std::unique_ptr<TimingHardwareController> controller;
    bool racing = false;
};
