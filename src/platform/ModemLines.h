#pragma once

#include <mutex>
#include <vector>

enum class ModemLine { Dtr, Rts };

// Raises and lowers the control lines of an open serial device. A pseudo-terminal has no lines,
// so tests put a recording one in place of the system's.
class ModemLines {
public:
    virtual ~ModemLines() = default;
    // False when the system refuses.
    virtual bool Change(int fd, ModemLine line, bool raised) = 0;
};

// The system's lines, through TIOCMBIS and TIOCMBIC.
ModemLines& SystemModemLines();

// Records every change, in order, and reports success.
class RecordingModemLines : public ModemLines {
public:
    struct LineChange {
        ModemLine line;
        bool raised;
        bool operator==(const LineChange&) const = default;
    };

    bool Change(int fd, ModemLine line, bool raised) override;
    std::vector<LineChange> GetChanges() const;
    void Clear();

private:
    mutable std::mutex lock;
    std::vector<LineChange> changes;
};
