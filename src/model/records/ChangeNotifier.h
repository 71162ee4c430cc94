#pragma once

#include <atomic>

// The change hook of a tracked class: saved is false after a value changed, true after the object
// was written to or read from a file.
using ChangeHook = void (*)(bool saved);

// One hook and one notifications flag, shared by every object of a tracked class (one static
// instance per class). The flag is off at program start; hooks and flags take no lock beyond being
// atomic, one thread at a time changes a family of objects.
class ChangeNotifier {
public:
    constexpr ChangeNotifier() = default;
    // A class whose objects report only once their owner holds them needs no quiet start.
    constexpr explicit ChangeNotifier(bool on) : enabled(on) {}

    // Release and acquire, not sequentially consistent: a load sets them once per object read, and
    // a full fence for each made a big archive's load a tenth slower.
    void SetHook(ChangeHook newHook) { hook.store(newHook, std::memory_order_release); }
    void SetEnabled(bool on) { enabled.store(on, std::memory_order_release); }
    bool IsEnabled() const { return enabled.load(std::memory_order_acquire); }

    // hook(saved) when the flag is on and a hook is installed; forwarders pass their flag on with it.
    void Notify(bool saved) const {
        ChangeHook current = hook.load(std::memory_order_acquire);
        if (IsEnabled() && current)
            current(saved);
    }
    void NotifyChanged() const { Notify(false); }
    void NotifySaved() const { Notify(true); }

private:
    std::atomic<ChangeHook> hook{nullptr};
    std::atomic<bool> enabled{false};
};

// Whether an owner (the archive, the meeting) holds this object: only held objects report to it, so a
// scratch copy a screen fills, or a list built for a report, never touches the owner's save state.
// Copies start unheld, and an assignment keeps the target's own flag.
class HeldFlag {
public:
    HeldFlag() = default;
    HeldFlag(const HeldFlag&) {}
    HeldFlag& operator=(const HeldFlag&) { return *this; }

    void Set() { held = true; }
    void Clear() { held = false; }
    explicit operator bool() const { return held; }

private:
    bool held = false;
};

// Silences a class while a constructor sets its defaults, and switches it on again afterwards
// (on, whatever it was before).
class QuietConstruction {
public:
    explicit QuietConstruction(ChangeNotifier& notifier) : notifier(notifier) { notifier.SetEnabled(false); }
    ~QuietConstruction() { notifier.SetEnabled(true); }
    QuietConstruction(const QuietConstruction&) = delete;
    QuietConstruction& operator=(const QuietConstruction&) = delete;

private:
    ChangeNotifier& notifier;
};
