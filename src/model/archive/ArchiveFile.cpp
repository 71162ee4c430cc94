// The archive's record and its .kar file: loading, merging another file and saving.

#include <algorithm>
#include <string>
#include <strings.h>

#include "model/archive/Archive.h"
#include "model/records/LoadFile.h"
#include "model/records/RecordReader.h"
#include "model/records/RecordWriter.h"
#include "model/records/SafeFileWriter.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/FileFunctions.h"

namespace {

bool HasArchiveExtension(const char* path) {
    const char* extension = FileExtension(path);
    return extension && strcasecmp(extension, "kar") == 0;
}

// The archive record as its reader takes it: the members, then the car makes, member types and
// class names, each table as long as its file has it. Every layout has held the member count.
void PassArchiveRecord(RecordInput* file) {
    RecordReader reader(file, FileKind_Archive);
    uint16_t count = 0;
    reader.Require(reader.U16(count));
    reader.PassNested(count);
    reader.PassTable();
    reader.PassTable();
    reader.PassTable();
    reader.FinishPass();
}

// A .kar file read by readContents once it is seen to be an archive; any other name, or a file of
// another kind, raises FileLoadException before anything is read.
void LoadArchiveFile(const char* path, const std::function<void(RecordInput*)>& readContents) {
    if (!HasArchiveExtension(path))
        throw FileLoadException(path, FileKind_Archive);
    LoadFile(path, FileKind_Archive, [&readContents](RecordInput* file) {
        CheckFileKind(file, FileKind_Archive, PassArchiveRecord);
        readContents(file);
    });
}

template <class Name, size_t N>
void WriteTable(RecordOutput* file, const Name (&table)[N]) {
    RecordWriter(file, FileKind_Archive).U16(N);
    for (const Name& name : table)
        name.WriteRecord(file);
}

template <class Name, size_t N>
uint32_t TableSize(const Name (&table)[N]) {
    return 2 + N * table[0].GetRecordSize();
}

}  // namespace

uint32_t Archive::GetRecordSize() const {
    uint32_t size = 2;
    for (const auto& member : members)
        size += member->GetRecordSize();
    return size + TableSize(carMakes) + TableSize(memberTypes) + TableSize(classNames);
}

void Archive::WriteRecord(RecordOutput* file) const {
    RecordWriter writer(file, FileKind_Archive);
    uint32_t size = GetRecordSize();
    file->Reserve(4 + size);
    writer.U32(size);
    writer.U16(static_cast<uint16_t>(members.size()));
    for (const auto& member : members)
        member->WriteRecord(file);
    WriteTable(file, carMakes);
    WriteTable(file, memberTypes);
    WriteTable(file, classNames);
}

uint32_t Archive::ReadRecord(RecordInput* file, bool merge) {
    RecordReader reader(file, FileKind_Archive);
    std::vector<std::unique_ptr<ArchiveMember>> read;
    uint16_t count = 0;
    if (reader.U16(count)) {
        (merge ? read : members).reserve(std::min<size_t>(count, cIndexSize));
        for (uint16_t i = 0; i < count; ++i) {
            auto member = spareMembers.Take();
            if (!reader.Nested([&](RecordInput* f) { return member->ReadRecord(f); }))
                break;
            uint16_t number = member->GetNumber();
            if (merge)
                read.push_back(std::move(member));
            else if (number != 0 && !MemberExists(number) && number < cIndexSize)
                TakeMember(std::move(member));
        }
    }
    // A merged file's tables only translate its members' indices; the archive keeps its own.
    NameTables merged;
    auto& carMakeTable = merge ? merged.carMakes : carMakes;
    auto& memberTypeTable = merge ? merged.memberTypes : memberTypes;
    if (!reader.NestedTable(carMakeTable))
        WriteDefaultCarMakes(carMakeTable);
    if (!reader.NestedTable(memberTypeTable))
        WriteDefaultMemberTypes(memberTypeTable);
    reader.NestedTable(merge ? merged.classNames : classNames);
    uint32_t size = reader.Finish();
    for (auto& member : read)
        MergeMember(std::move(member), merged);
    return size;
}

void Archive::Load(const char* path, bool tell) {
    CheckNotLocked();
    // A copy: the path may be the archive's own file name, which Close empties.
    std::string name = path ? path : "";
    CheckFileNameLength(name.c_str());
    LoadArchiveFile(name.c_str(), [&](RecordInput* file) {
        Close(tell);
        try {
            ReadRecord(file, false);
        } catch (const FileLoadException&) {
            // Nothing of a half-read file stays loaded.
            Reset(true);
            throw;
        }
    });
    SetFileName(name.c_str(), true);
    MarkSaved();
}

void Archive::Merge(const char* path) {
    RequireLoaded();
    LoadArchiveFile(path ? path : "", [this](RecordInput* file) { ReadRecord(file, true); });
}

void Archive::Save() {
    if (!IsLoaded() || !IsModified())
        return;
    if (!HasFileName())
        throw VantrelException(MessageCode_NoFileName);
    SaveAs(std::string(fileName).c_str());
}

void Archive::SaveAs(const char* path) {
    if (IsLoaded())
        SaveFile(path);
}

void Archive::SaveFile(const char* path) {
    std::string target = path ? path : "";
    if (!HasArchiveExtension(target.c_str()))
        throw FileSaveException(target.c_str(), FileKind_Archive);
    CheckFileNameLength(target.c_str());
    ::SaveFile(target, FileKind_Archive, [this](RecordOutput* file) { WriteRecord(file); });
    SetFileName(target.c_str(), true);
    MarkSaved();
}
