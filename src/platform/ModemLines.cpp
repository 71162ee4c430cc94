/*
 * Switches DTR and RTS through one interface with two implementations: one passes each change to
 * the driver, the other keeps a mutex-guarded list.
 */
#include "platform/ModemLines.h"

#include <sys/ioctl.h>

namespace {

class SystemLines : public ModemLines {
public:
    bool Change(int fd, ModemLine line, bool raised) override {
        int bits = line == ModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
        // Both requests touch only the lines set in bits, so the other line keeps its state.
        return ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }
};

}  // namespace

ModemLines& SystemModemLines() {
    static SystemLines lines;
    return lines;
}

bool RecordingModemLines::Change(int, ModemLine line, bool raised) {
    std::lock_guard guard(lock);
    changes.push_back({line, raised});
    return true;
}

std::vector<RecordingModemLines::LineChange> RecordingModemLines::GetChanges() const {
    std::lock_guard guard(lock);
    return changes;
}

void RecordingModemLines::Clear() {
    std::lock_guard guard(lock);
    changes.clear();
}
