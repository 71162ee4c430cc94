#pragma once

#include <cstdint>
#include <string>

#include "model/records/Bitmap.h"
#include "model/records/RecordBytes.h"

// One of the meeting's 12 class groups: archive classes seeded and raced together, the class whose
// race settings they use, and the group's place in the running order.
class ClassGroup {
public:
    static constexpr uint8_t cMaxClasses = 12;
    static constexpr int cNameSize = 21;
    static constexpr uint32_t cRecordSize = 39;
    static constexpr uint8_t cNone = 255;

    // Quiet while it runs; the group starts reset.
    ClassGroup();

    // "Class Group", no classes, times-from class and running order none.
    void Reset();
    void SetName(const char* name);
    void SetTimesFrom(uint8_t classIndex);
    void SetRunningOrder(uint8_t order);
    // These two report nothing: the dialogs that move classes mark the meeting through the setters.
    void AddClass(uint8_t classIndex) { classes.Set(classIndex); }
    void RemoveClass(uint8_t classIndex) { classes.Reset(classIndex); }

    bool HasClass(uint8_t classIndex) const { return classes.IsSet(classIndex); }
    uint8_t GetClassCount() const { return classes.Count(); }
    const ClassSet& GetClasses() const { return classes; }
    const char* GetName() const { return name; }
    uint8_t GetTimesFrom() const { return timesFrom; }
    uint8_t GetRunningOrder() const { return runningOrder; }
    // "<name>".
    std::string GetDisplayName() const;

    // Takes every class of the other group, which is then reset.
    void Absorb(ClassGroup& other);

    uint32_t GetRecordSize() const { return cRecordSize; }
    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file);

    static void SetChangedCallback(void (*callback)(bool saved));

private:
    void StoreName(const char* text);
    void NotifyChanged() const;
    void NotifySaved() const;

    ClassSet classes;
    char name[cNameSize] = {};
    uint8_t timesFrom = cNone;
    uint8_t runningOrder = cNone;
};
