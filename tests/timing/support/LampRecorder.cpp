/*
 * Stamps each control-line change with the clock and folds the changes into a lamp timeline,
 * pairing the two lists by index.
 */
#include "support/LampRecorder.h"

#include "runtime/system/Clock.h"

bool LampRecorder::Change(int fd, ModemLine line, bool raised)
{
    // Held over both the stamp and the base call, so that times[i] belongs to change i whichever
    // threads call.
    std::lock_guard guard(stampLock);
    times.push_back(GetTimeMs());
    return RecordingModemLines::Change(fd, line, raised);
}

void LampRecorder::Clear()
{
    std::lock_guard guard(stampLock);
    times.clear();
    RecordingModemLines::Clear();
}

std::vector<LampRecorder::Lamps> LampRecorder::Timeline() const
{
    std::lock_guard guard(stampLock);
    const auto changes = GetChanges();
    std::vector<Lamps> timeline;
    Lamps lamps{0, false, false};
    for (size_t i = 0; i < changes.size(); ++i) {
        (changes[i].line == ModemLine::Dtr ? lamps.a : lamps.b) = changes[i].raised;
        lamps.time = times[i];
        // Changes within one millisecond merge: A and B both raised at 100 leave only {100 A B},
        // and a lamp raised and dropped at 100 leaves no entry.
        if (!timeline.empty() && timeline.back().time == lamps.time)
            timeline.pop_back();
        const Lamps before = timeline.empty() ? Lamps{0, false, false} : timeline.back();
        if (before.a != lamps.a || before.b != lamps.b)
            timeline.push_back(lamps);
    }
    return timeline;
}

std::ostream& operator<<(std::ostream& out, const LampRecorder::Lamps& lamps)
{
    return out << "{" << lamps.time << (lamps.a ? " A" : "") << (lamps.b ? " B" : "") << "}";
}
