#pragma once

#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/archive/ArchiveMember.h"
#include "model/records/ArchiveState.h"
#include "model/records/FixedName.h"
#include "model/records/RecordBytes.h"
#include "model/records/SpareBlocks.h"

// The club's member archive and its .kar file: the members with an index from archive number to
// member, the car-make, member-type and class name tables whose indices members store, the file
// path and the save state. One global instance, gArchive, used on the user-interface thread.
class Archive {
public:
    static constexpr uint8_t cMaxNoOfCarMakes = 20;
    static constexpr uint8_t cMaxNoOfMemberTypes = 20;
    static constexpr uint8_t cMaxNoOfClasses = 12;
    static constexpr uint16_t cIndexSize = 4096;
    static constexpr size_t cMaxFileNameLength = 1024;
    static constexpr uint8_t cNone = 255;

    // Told the archive's path whenever it changes (the meeting and the championship keep it).
    using FileNameListener = void (*)(const char* path);
    // Told of every edit of a member or a name table, on the thread that made it.
    using EditListener = void (*)();
    // Whether a number the archive has free is still held elsewhere (booked in the meeting, a row of
    // the championship), so that a new member does not take over that booking or those points.
    using NumberHolder = bool (*)(uint16_t number);
    // Receives a member list to print or export.
    using MemberListOutput = std::function<void(const std::vector<ArchiveMember*>&)>;

    Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoaded() const { return state.IsLoaded(); }
    bool IsModified() const { return state.IsModified(); }
    uint8_t GetState() const { return state.Get(); }
    bool HasFileName() const { return fileName[0] != 0; }
    const char* GetFileName() const { return fileName; }
    void MarkModified() { state.MarkModified(); }
    void MarkSaved() { state.MarkSaved(); }
    // The change hook of members and name tables: a change marks gArchive modified and is told to
    // the edit listeners.
    static void OnItemChanged(bool saved);

    // Code 23 for a path over 1024 characters; tell passes the path to the listeners.
    void SetFileName(const char* path, bool tell);
    // Code 30 while locked. Empties the archive to state none (default car makes and member types).
    void Reset(bool tell);
    // Code 30 while locked; asks through the save-query callback when modified, then Reset.
    void Close(bool tell);
    // An empty, modified archive.
    void New();

    // The race lock, set by the meeting while a race runs; may be set from the race timer's threads.
    void Lock() { locked = true; }
    void Unlock() { locked = false; }
    bool IsLocked() const { return locked; }

    // Raise FileLoadException / FileSaveException (path, FileKind_Archive) on failure; a path
    // without the "kar" extension, and a file that cannot be read or is no archive, touch nothing.
    // A load that fails once the file is being read leaves the archive empty; a failed merge or
    // save keeps what the archive holds, and a failed save also its state and the old file.
    void Load(const char* path, bool tell);
    // Adds the members of another archive file; code 19 when no archive is loaded.
    void Merge(const char* path);
    // Nothing unless loaded and modified; code 29 without a file name.
    void Save();
    void SaveAs(const char* path);
    void SaveFile(const char* path);

    uint32_t GetRecordSize() const;
    void WriteRecord(RecordOutput* file) const;
    uint32_t ReadRecord(RecordInput* file, bool merge);

    static void SetStateChangedCallback(StateChangedCallback callback) { callbacks.stateChanged = callback; }
    static void SetSaveQueryCallback(SaveQueryCallback callback) { callbacks.saveQuery = callback; }
    static void AddFileNameListener(FileNameListener listener);
    static void AddEditListener(EditListener listener);
    static void AddNumberHolder(NumberHolder holder);

    // UnknownMemberException for a number of 4096 or more, or one not taken.
    ArchiveMember& GetMember(uint16_t number);
    const ArchiveMember& GetMember(uint16_t number) const;
    bool MemberExists(uint16_t number) const { return number < cIndexSize && numberIndex[number] >= 0; }
    // Of booked members deleted from the archive since, what they were given nothing of:
    // "<what> of archive no. 4, 7 passed over: no longer in the archive".
    static std::string PassedOverText(const char* what, const std::vector<uint16_t>& numbers);
    uint16_t GetMemberCount() const { return static_cast<uint16_t>(members.size()); }
    // The lowest number of 1..4095 that no member has and no number holder holds; code 1 when
    // there is none.
    uint16_t GetNextFreeNumber() const;
    // Code 25 for a number of 0 or 4096 and more, 24 for one taken. Unless forced, a member of the
    // same class with the same name, association number or transponder raises
    // DuplicateMemberException with the question to ask. Gives the member as the archive holds it.
    ArchiveMember& AddMember(const ArchiveMember& member, bool forced);
    // Code 25 for 4096 and more, UnknownMemberException when absent, 30 when locked.
    void DeleteMember(uint16_t number);

    // Members whose name contains the text's first 20 characters, case ignored, in list order;
    // UnknownMemberException for an empty text or no match.
    void FindMembersByName(const char* text, std::vector<uint16_t>& numbers) const;
    // The first member with exactly this transponder (0 included); 0 when none.
    uint16_t FindMemberByTransponder(uint32_t transponder) const;
    // The first member of the class with that value; 0 when the value is 0 or empty, the class
    // is none or nothing matches.
    uint16_t FindMemberInClassByTransponder(uint32_t transponder, uint8_t classIndex) const;
    uint16_t FindMemberInClassByAssociationNumber(int32_t associationNumber, uint8_t classIndex) const;
    uint16_t FindMemberInClassByName(const char* name, uint8_t classIndex) const;
    // Nothing for 0; none found raises UnknownMemberException with the association number (a
    // number outside 1..32767 finds none).
    void FindMembersByAssociationNumber(int32_t associationNumber, std::vector<uint16_t>& numbers) const;

    // InvalidValueException ("car make", "member type" or "class", i + 1) beyond the table.
    CarMakeName& GetCarMake(uint8_t i);
    MemberTypeName& GetMemberType(uint8_t i);
    ArchiveClassName& GetClass(uint8_t i);
    // "???????????????" for i above 11.
    const char* GetClassName(uint8_t i) const;
    // The member type "Under <age>", written into the first empty slot when absent; 255 when
    // there is no room.
    uint8_t FindOrAddUnderMemberType(int age);
    void SetDefaultCarMakes();
    void SetDefaultMemberTypes();

    // Every member by ascending number; by surname then first names (case ignored); by class
    // (none last) then name. Equal names list the later member first.
    void ListByNumber(std::vector<ArchiveMember*>& list) const;
    void ListByName(std::vector<ArchiveMember*>& list) const;
    void ListByClassAndName(std::vector<ArchiveMember*>& list) const;
    // The list in that order to the output (the report composer with its target); code 19 when
    // no archive is loaded.
    void PrintByNumber(const MemberListOutput& output) const;
    void PrintByName(const MemberListOutput& output) const;
    void SaveAsCsv(const MemberListOutput& output) const;

private:
    // The name tables of a merged file, which only say what the merged members' indices mean.
    struct NameTables {
        CarMakeName carMakes[cMaxNoOfCarMakes];
        MemberTypeName memberTypes[cMaxNoOfMemberTypes];
        ArchiveClassName classNames[cMaxNoOfClasses];
    };

    // Code 23 for a path over 1024 characters.
    static void CheckFileNameLength(const char* path);
    // The default names into a table: the archive's own, or a merged file's that lacks its table.
    static void WriteDefaultCarMakes(CarMakeName (&table)[cMaxNoOfCarMakes]);
    static void WriteDefaultMemberTypes(MemberTypeName (&table)[cMaxNoOfMemberTypes]);
    void ClearParts(bool tell);
    // Inline: a load takes each member it reads.
    void TakeMember(std::unique_ptr<ArchiveMember> member) {
        numberIndex[member->GetNumber()] = static_cast<int16_t>(members.size());
        member->Hold();
        members.push_back(std::move(member));
        ArchiveMember::ResumeNotifications();
    }
    void CheckDuplicates(const ArchiveMember& member) const;
    // The first member of the class (not none) that matches.
    const ArchiveMember* FirstInClass(uint8_t classIndex, const std::function<bool(const ArchiveMember&)>& matches) const;
    void MergeMember(std::unique_ptr<ArchiveMember> member, const NameTables& tables);
    bool SlotInUse(uint8_t (ArchiveMember::*field)() const, uint8_t slot) const;
    template <class Name, size_t N>
    uint8_t MapName(Name (&mine)[N], const Name (&theirs)[N], uint8_t slot, uint8_t (ArchiveMember::*field)() const);
    std::vector<ArchiveMember*> AllMembers() const;
    void RequireLoaded() const;
    void CheckNotLocked() const;

    static inline OwnerCallbacks callbacks;

    std::vector<std::unique_ptr<ArchiveMember>> members;
    // The members of the archive last cleared, their blocks kept for the next load to read into.
    SpareBlocks<ArchiveMember> spareMembers;
    CarMakeName carMakes[cMaxNoOfCarMakes];
    MemberTypeName memberTypes[cMaxNoOfMemberTypes];
    ArchiveClassName classNames[cMaxNoOfClasses];
    char fileName[cMaxFileNameLength + 1] = {};
    ArchiveState state{callbacks};
    int16_t numberIndex[cIndexSize];
    std::atomic<bool> locked{false};
};

extern Archive gArchive;
