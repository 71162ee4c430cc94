#pragma once

#include <atomic>
#include <cstdint>

// The save state of an owner of records (the archive, the championship, the meeting).
enum SaveState : uint8_t {
    SaveState_None = 0,      // nothing loaded
    SaveState_Modified = 1,  // unsaved changes
    SaveState_Saved = 2,
};

// Registered by the owner's screen: saved is true when the owner was saved, loaded or reset.
using StateChangedCallback = void (*)(bool saved);
// Called before a modified owner is dropped, so that the screen can ask the operator and save.
using SaveQueryCallback = void (*)();

// The two callbacks of one owner class (one static instance per owner class).
struct OwnerCallbacks {
    std::atomic<StateChangedCallback> stateChanged{nullptr};
    std::atomic<SaveQueryCallback> saveQuery{nullptr};
};

// An owner's save state and its own notifications flag.
class ArchiveState {
public:
    explicit ArchiveState(OwnerCallbacks& callbacks) : callbacks(callbacks) {}

    uint8_t Get() const { return state.load(); }
    bool IsLoaded() const { return Get() != SaveState_None; }
    bool IsModified() const { return Get() == SaveState_Modified; }
    void SetNotificationsOn(bool on) { notificationsOn.store(on); }
    bool AreNotificationsOn() const { return notificationsOn.load(); }

    // Nothing when already modified; else modified, and stateChanged(false) when notifications are on.
    void MarkModified() { MoveTo(SaveState_Modified, false); }
    // Nothing when already saved; else saved, and stateChanged(true) when notifications are on.
    void MarkSaved() { MoveTo(SaveState_Saved, true); }

    // The owner's item handler: a reported change marks the owner modified; a save report is ignored.
    void OnItemChanged(bool saved) {
        if (!saved)
            MarkModified();
    }

    // Notifications off, clearParts() puts every part back to its defaults, state none,
    // notifications on, then stateChanged(true).
    template <class ClearParts>
    void Reset(ClearParts&& clearParts) {
        SetNotificationsOn(false);
        clearParts();
        state.store(SaveState_None);
        SetNotificationsOn(true);
        CallStateChanged(true);
    }

    // A modified owner asks through saveQuery first; then Reset.
    template <class ClearParts>
    void Close(ClearParts&& clearParts) {
        SaveQueryCallback query = callbacks.saveQuery.load();
        if (IsModified() && query)
            query();
        Reset(clearParts);
    }

private:
    void MoveTo(SaveState next, bool saved) {
        if (state.exchange(next) != next && AreNotificationsOn())
            CallStateChanged(saved);
    }
    void CallStateChanged(bool saved) const {
        if (StateChangedCallback callback = callbacks.stateChanged.load())
            callback(saved);
    }

    OwnerCallbacks& callbacks;
    std::atomic<uint8_t> state{SaveState_None};
    std::atomic<bool> notificationsOn{false};
};
