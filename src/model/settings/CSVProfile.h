#pragma once

#include <cstddef>
#include <cstdint>

// How one kind of driver-list file is read: its separators, the column titles it understands with
// the field type of each, and the words of the entry types.
class CSVProfile {
public:
    static constexpr int cMaxFieldsPerProfile = 30;
    static constexpr int cTitleSize = 80;
    static constexpr int cEntryTypeCount = 8;
    static constexpr int cEntryWordSize = 20;
    static constexpr size_t cImageSize = 2594;

    CSVProfile() = default;

    // Double quotes, commas, the club's and the national body's columns, "entry", "reserve", "update".
    void ResetToDefault();
    // Gives up (failed check) when the profile is full; the title keeps at most 79 characters.
    void AddField(uint8_t fieldType, const char* title);
    // Gives up (failed check) for an entry type of 8 or more; at most 19 characters are kept.
    void SetEntryTypeWord(uint8_t entryType, const char* word);
    // The type of the first column whose title equals title ignoring case; 0 when none.
    uint8_t GetFieldType(const char* title) const;
    // The first entry type whose word equals word ignoring case; 0 when none.
    uint8_t GetEntryType(const char* word) const;

    char GetQuote() const { return static_cast<char>(quote); }
    char GetFieldSeparator() const { return static_cast<char>(fieldSeparator); }
    char GetListSeparator() const { return static_cast<char>(listSeparator); }
    uint8_t GetFieldCount() const { return fieldCount; }

    // Terminates every text; a field count above the capacity empties the profile's columns.
    void Sanitise();

    // The settings image reads (Self const) or fills the fields at offset at.
    template <class Self, class Image>
    static void Transfer(Self& self, Image& image, size_t at);

private:
    struct Field {
        uint8_t type = 0;
        char title[cTitleSize] = {};
    };

    uint8_t quote = 0;
    uint8_t fieldSeparator = 0;
    uint8_t listSeparator = 0;
    uint8_t fieldCount = 0;
    Field fields[cMaxFieldsPerProfile];
    char entryWords[cEntryTypeCount][cEntryWordSize] = {};
};

// The ten import profiles kept in the settings; profile 0 is the one the import uses.
class CSVProfileDatabase {
public:
    static constexpr int cMaxProfileCount = 10;

    // Profile 0 the default, the others empty.
    CSVProfileDatabase();

    // Profile 0 after a failed check for a number of 10 or more.
    CSVProfile& GetProfile(int profileNo);

    template <class Self, class Image>
    static void Transfer(Self& self, Image& image, size_t at)
    {
        for (int i = 0; i < cMaxProfileCount; ++i)
            CSVProfile::Transfer(self.profiles[i], image, at + i * CSVProfile::cImageSize);
    }

private:
    CSVProfile profiles[cMaxProfileCount];
};

// quote, field separator, list separator, count, 30 {type, title}, then the eight entry words.
template <class Self, class Image>
void CSVProfile::Transfer(Self& self, Image& image, size_t at)
{
    image.Byte(at + 0, self.quote);
    image.Byte(at + 1, self.fieldSeparator);
    image.Byte(at + 2, self.listSeparator);
    image.Byte(at + 3, self.fieldCount);
    size_t field = at + 4;
    for (auto& f : self.fields) {
        image.Byte(field, f.type);
        image.Text(field + 1, f.title, cTitleSize);
        field += 1 + cTitleSize;
    }
    for (auto& word : self.entryWords) {
        image.Text(field, word, cEntryWordSize);
        field += cEntryWordSize;
    }
}
