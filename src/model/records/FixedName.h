#pragma once

#include <cstddef>
#include <cstdint>

#include "model/records/ChangeNotifier.h"
#include "model/records/RecordBytes.h"

// A fixed-length name field of N bytes (at most N - 1 characters) that reports its changes and is
// its own record: a size value of N, then the N bytes. Each use (the Use tag) has its own change
// hook and notifications flag; only names the archive holds report (a merged file's scratch tables
// do not).
template <size_t N, class Use>
class FixedName {
public:
    static constexpr size_t cSize = N;

    // Quiet: the use's notifications are off while it clears, and on again afterwards.
    FixedName();

    // All N bytes zero; reports a change.
    void Clear();
    // Stores a text that differs from the stored one (at most N - 1 characters) and reports it.
    void Set(const char* text);
    const char* GetText() const { return text; }
    bool IsEmpty() const { return text[0] == 0; }

    uint32_t GetRecordSize() const { return N; }
    void WriteRecord(RecordOutput* file) const;
    // Returns the size value read.
    uint32_t ReadRecord(RecordInput* file);

    // The archive marks the names of its own tables; copies start unheld.
    void Hold() { held.Set(); }

    static void SetChangedHook(ChangeHook hook) { notifier.SetHook(hook); }
    static ChangeNotifier& GetNotifier() { return notifier; }

private:
    void Notify(bool saved) const {
        if (held)
            notifier.Notify(saved);
    }

    static inline ChangeNotifier notifier;
    char text[N];
    HeldFlag held;
};

struct CarMakeNameUse;
struct MemberTypeNameUse;
struct ArchiveClassNameUse;

using CarMakeName = FixedName<13, CarMakeNameUse>;
using MemberTypeName = FixedName<13, MemberTypeNameUse>;
using ArchiveClassName = FixedName<21, ArchiveClassNameUse>;

extern template class FixedName<13, CarMakeNameUse>;
extern template class FixedName<13, MemberTypeNameUse>;
extern template class FixedName<21, ArchiveClassNameUse>;
