/*
 * Keeps the import profiles and answers which field type a column title means and which entry type
 * a word means. A profile is filled by ResetToDefault, or by AddField and SetEntryTypeWord, and
 * Transfer can overwrite it from the settings image. Sanitise belongs after such a load, because
 * the lookups rely on the field count and on terminated texts.
 */
#include "model/settings/CSVProfile.h"

#include <strings.h>

#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

struct DefaultColumn {
    uint8_t type;
    const char* title;
};

// The club's own export and the national body's lists share these titles.
constexpr DefaultColumn cDefaultColumns[] = {
    {2, "Name"},          {3, "BRCA Number"},    {3, "ROAR Number"},
    {4, "Club Number"},   {5, "Class Number"},   {6, "Formula Number"},
    {7, "Member Type Number"}, {8, "Grade"},     {8, "Ability"},
    {12, "Junior"},       {9, "Crystal1,Crystal2,Crystal3,Crystal4"}, {9, "Crystals"},
    {10, "PT No"},        {11, "Paid Status"},   {1, "Entry Desc"},
};

}  // namespace

// Assigning a fresh profile sets the count to 0, so the 15 default columns replace the old ones
// instead of following them.
void CSVProfile::ResetToDefault()
{
    *this = CSVProfile();
    quote = '"';
    fieldSeparator = ',';
    listSeparator = ',';
    for (const DefaultColumn& column : cDefaultColumns)
        AddField(column.type, column.title);
    SetEntryTypeWord(1, "entry");
    SetEntryTypeWord(2, "reserve");
    SetEntryTypeWord(3, "update");
}

void CSVProfile::AddField(uint8_t fieldType, const char* title)
{
    if (!VANTREL_CHECK(fieldCount < cMaxFieldsPerProfile))
        return;
    fields[fieldCount].type = fieldType;
    SafeStrCopy(fields[fieldCount].title, title, cTitleSize);
    ++fieldCount;
}

void CSVProfile::SetEntryTypeWord(uint8_t entryType, const char* word)
{
    if (!CheckAssertion(entryType < cEntryTypeCount, "entryType < CSVEntryType_count", __FILE__, __LINE__))
        return;
    SafeStrCopy(entryWords[entryType], word, cEntryWordSize);
}

// Several titles may share a type, as Grade and Ability both give 8. Only the first fieldCount
// entries are searched.
uint8_t CSVProfile::GetFieldType(const char* title) const
{
    for (int i = 0; i < fieldCount; ++i)
        if (strcasecmp(fields[i].title, title) == 0)
            return fields[i].type;
    return 0;
}

uint8_t CSVProfile::GetEntryType(const char* word) const
{
    for (int i = 0; i < cEntryTypeCount; ++i)
        if (strcasecmp(entryWords[i], word) == 0)
            return static_cast<uint8_t>(i);
    return 0;
}

void CSVProfile::Sanitise()
{
    // A loaded count of 200, say, would send GetFieldType past the 30 fields.
    if (fieldCount > cMaxFieldsPerProfile)
        fieldCount = 0;
    for (Field& field : fields)
        field.title[cTitleSize - 1] = '\0';
    for (auto& word : entryWords)
        word[cEntryWordSize - 1] = '\0';
}

CSVProfileDatabase::CSVProfileDatabase()
{
    profiles[0].ResetToDefault();
}

// The reference is to the stored profile, so a change made through it is kept; after a bad number
// it lands in profile 0.
CSVProfile& CSVProfileDatabase::GetProfile(int profileNo)
{
    if (!CheckAssertion(profileNo >= 0 && profileNo < cMaxProfileCount, "profileNo < cMaxProfileCount", __FILE__,
                        __LINE__))
        return profiles[0];
    return profiles[profileNo];
}
