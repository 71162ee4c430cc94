#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/archive/MemberCrystals.h"
#include "model/records/ChangeNotifier.h"
#include "model/records/RecordBytes.h"

// One club member of the archive. Members are looked up by archive number; meeting entries take
// their class, formula, member type, ability and name from here.
class ArchiveMember {
public:
    static constexpr uint8_t cNone = 255;
    static constexpr int cNameSize = 21;
    static constexpr uint32_t cMinTransponder = 2097152;
    static constexpr uint32_t cMaxTransponder = 9999999;
    static constexpr uint8_t cMaxAbility = 100;
    // Crystals below this are also stored as flags in the record.
    static constexpr uint16_t cCrystalFlagCount = 46;

    // A member reports its changes only once the archive holds it (Hold).
    ArchiveMember();
    // The number is stored directly; the other values go through their setters, in this order,
    // so a refused ability, transponder or association number raises here.
    ArchiveMember(uint16_t number, const char* name, uint8_t classIndex, uint8_t formula, int32_t ability,
                  const std::vector<uint8_t>& crystals, uint8_t carMake, uint8_t memberType,
                  uint32_t transponder, int32_t associationNumber);

    // Code 30 while locked; otherwise every field back to its default.
    void Reset();

    void SetName(const char* name);
    void SetClass(uint8_t classIndex);
    void SetFormula(uint8_t formula);
    void SetCarMake(uint8_t carMake);
    void SetMemberType(uint8_t memberType);
    // 0 (none) to 32767; another value raises InvalidValueException.
    void SetAssociationNumber(int32_t associationNumber);
    // Only the archive renumbers the members it holds. Code 30 for a change while locked.
    void SetNumber(uint16_t number);
    // 0 or cMinTransponder..cMaxTransponder; code 30 for a change while locked.
    void SetTransponder(uint32_t transponder);
    // 0..100; true when the value changed.
    bool SetAbility(int32_t ability);

    uint16_t GetNumber() const { return number; }
    int16_t GetAssociationNumber() const { return associationNumber; }
    uint32_t GetTransponder() const { return transponder; }
    uint8_t GetClass() const { return classIndex; }
    uint8_t GetFormula() const { return formula; }
    uint8_t GetAbility() const { return ability; }
    uint8_t GetCarMake() const { return carMake; }
    uint8_t GetMemberType() const { return memberType; }
    const char* GetName() const { return name; }
    const MemberCrystals& GetCrystals() const { return crystals; }
    bool IsLocked() const { return locked != 0; }

    // The name up to its first space; "" when it has none.
    std::string GetFirstName() const;
    // The name after its last space; the whole name when it has none.
    std::string GetSurname() const;
    // True when this member sorts before the other or equals it: surname, then first names, case
    // ignored. A null other raises code 25.
    bool SortsBeforeByName(const ArchiveMember* other) const;
    // "F1" for formula 0; "" for none.
    std::string GetFormulaText() const;

    bool HasCrystal(uint8_t crystal) const;
    void AddCrystal(uint8_t crystal);
    void RemoveCrystal(uint8_t crystal);
    // True when the crystal was added, false when it was removed.
    bool ToggleCrystal(uint8_t crystal);
    // Repeats in the list are kept once.
    void SetCrystals(const std::vector<uint8_t>& list);
    void ClearCrystals();
    // The crystals in ascending number, as labels or as frequencies, joined by the separator; a
    // crystal without a text is skipped, and the text stops before the first piece that would make
    // it reach length characters (so it fits a buffer of that length with its terminator).
    std::string GetCrystalsText(size_t length, bool asLabels, const char* separator) const;

    // The race lock; neither reports a change.
    void Lock() { locked = 1; }
    void Unlock() { locked = 0; }

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    // Into a member just constructed; code 30 while locked. Gives the size value read.
    uint32_t ReadRecord(RecordInput* file);

    // The archive marks each member it takes into its list; copies start unheld.
    void Hold() { held.Set(); }

    static void SetChangedHook(void (*hook)(bool saved));
    // Member changes are reported only once the archive has placed a member in its list.
    static void ResumeNotifications();

private:
    void NotifyChanged() const;
    void NotifySaved() const;
    template <class T>
    bool Change(T& field, T value);
    template <class T>
    void ChangeUnlocked(T& field, T value);

    uint16_t number = 0;
    int16_t associationNumber = 0;
    uint32_t transponder = 0;
    uint8_t classIndex = cNone;
    uint8_t formula = cNone;
    uint8_t ability = 0;
    uint8_t carMake = cNone;
    uint8_t memberType = cNone;
    char name[cNameSize] = {};
    MemberCrystals crystals;
    uint8_t locked = 0;
    HeldFlag held;
};
