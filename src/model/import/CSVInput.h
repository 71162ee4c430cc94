#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/settings/CSVProfile.h"

constexpr int cCSVMaxFieldCount = 50;

// What a profile column holds (CSVProfile field types).
enum CSVFieldType : uint8_t {
    CSVFieldType_Unknown = 0,
    CSVFieldType_EntryType = 1,
    CSVFieldType_Name = 2,
    CSVFieldType_AssociationNumber = 3,
    CSVFieldType_MemberNumber = 4,
    CSVFieldType_Class = 5,
    CSVFieldType_Formula = 6,
    CSVFieldType_MemberType = 7,
    CSVFieldType_Ability = 8,
    CSVFieldType_Crystals = 9,
    CSVFieldType_Transponder = 10,
    CSVFieldType_Paid = 11,
    CSVFieldType_JuniorAge = 12,
};

// One data row: each value with the field type of its column.
class CSVRecord {
public:
    static constexpr int cTextSize = 80;

    struct Field {
        uint8_t type = CSVFieldType_Unknown;
        char text[cTextSize] = {};
    };

    uint8_t GetCount() const { return count; }
    // A failed check for fieldNo of 50 or more gives an empty field.
    const Field& GetField(uint8_t fieldNo) const;
    // Ignored beyond 50 fields; the text keeps at most 79 characters.
    void Add(uint8_t type, const char* text);

private:
    uint8_t count = 0;
    Field fields[cCSVMaxFieldCount];
};

// A row and its index: 0 for the first line after the header.
struct CSVRow {
    uint16_t index = 0;
    CSVRecord record;
};

// Reads one driver-list file through a CSV import profile. Every value is enclosed in the quote
// character (a doubled quote is no escape: the value ends at the first closing quote).
class CSVInput {
public:
    // Gives 1 when the row was taken, 0 when it failed.
    using RowFunction = std::function<int(CSVInput&, const CSVRecord&)>;

    // The profile's separators, from the settings' profile database; no columns yet.
    explicit CSVInput(int profileNo);

    // The header line gives the columns (at most 50), every further line one row. Lines end at CR,
    // LF or CR LF and are read whole, however long; blank lines are skipped but counted.
    // FileLoadException (fileName, 0x80) when the file cannot be opened, has no header, or a row
    // has fewer values than the header has columns; DriverListHeaderException when no title of the
    // header is one the profile knows (an unquoted header has none).
    std::vector<CSVRow> ReadRows(const char* fileName);
    // ReadRows, then row on each; a row that gives 0 adds its index to failedRows. Nothing reaches
    // row when the file cannot be read whole.
    void Read(const char* fileName, const RowFunction& row, std::vector<uint16_t>& failedRows);
    void ApplyRows(const std::vector<CSVRow>& rows, const RowFunction& row, std::vector<uint16_t>& failedRows);
    // The parts between list separators, up to the first empty one.
    void SplitList(const char* text, std::vector<std::string>& parts) const;
    uint8_t GetEntryType(const char* word) const { return profile.GetEntryType(word); }

private:
    // The value at position, at most 79 characters (position moves past its field separator);
    // false when there is none.
    bool ReadField(const std::string& line, size_t& position, std::string& value) const;
    // False when no title is one the profile knows.
    bool ReadHeader(const std::string& line);
    bool ReadRow(const std::string& line, CSVRecord& record) const;

    CSVProfile profile;
    char quote;
    char fieldSeparator;
    char listSeparator;
    uint8_t columnCount = 0;
    uint8_t columnTypes[cCSVMaxFieldCount] = {};
};
