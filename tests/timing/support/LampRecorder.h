#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/ModemLines.h"

// The start lights' lamps as the control lines drive them (lamp A on DTR, lamp B on RTS): the
// recording lines, with each change stamped with the millisecond clock.
class LampRecorder : public RecordingModemLines {
public:
    struct Lamps {
        int32_t time;
        bool a;
        bool b;
        bool operator==(const Lamps&) const = default;
    };

    bool Change(int fd, ModemLine line, bool raised) override;
    // The lamps after the last change of each moment, each entry a change from the one before,
    // starting from both off.
    std::vector<Lamps> Timeline() const;
    // Forgets every change so far, for a recorder that outlives a test run again in one process.
    void Clear();

private:
    mutable std::mutex stampLock;
    std::vector<int32_t> times;
};

std::ostream& operator<<(std::ostream& out, const LampRecorder::Lamps& lamps);
