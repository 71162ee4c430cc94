/*
 * Holds the table of column kinds with their default order and answers look-ups by id or by
 * position. A column's id is its row in cPrintFields, and cDefaultOrder maps positions to such
 * ids, so the two must change together. Look-ups check their argument and fall back to 0 or row 0,
 * while AddPrintFields collects a list of ids into a set.
 */
#include "output/fields/PrintField.h"

#include "model/settings/RegionStrings.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

constexpr uint8_t L = PrintFieldAlignment_Left;
constexpr uint8_t R = PrintFieldAlignment_Right;

// "R%i" and "B%i" are formats the report composer fills with a round number.
constexpr PrintFieldDesc cPrintFields[ePrintFieldCount] = {
    {"", 0, R},           {"Pos", 4, R},       {"Car", 4, R},           {"Name", 20, L},
    {"Laps", 6, R},       {"Best Run", 11, L}, {"BestRun", 9, L},       {"LastRun", 9, R},
    {"Result", 11, L},    {"Lap", 5, R},       {"Last", 6, R},          {"Best", 6, R},
    {"Ave", 6, R},        {"Gap To P1", 11, L}, {"Impr", 4, L},         {"Points", 5, R},
    {"R%i", 2, R},        {"R%i", 2, L},       {"B%i", 2, R},           {"Result", 11, L},
    {"FTQ", 6, R},        {"Tie Break", 11, L}, {"Predicted", 11, L},   {"", 6, R},
    {"Arc", 4, R},        {"Crystal", 6, L},   {"Xtal Change?", 11, L}, {"Class", 21, L},
    {"Class No", 8, R},   {"Form", 4, L},      {"Form No", 7, R},       {"Abil", 4, R},
    {"Tr No", 9, R},      {"Car Make", 13, L}, {"ERROR", 6, R},         {"Member Type", 13, L},
    {"Member Type No", 14, R}, {"Race", 6, R}, {"Paid?", 6, L},         {"Crystals", 30, L},
    {"Crystals", 30, L},  {"", 6, L},          {"", 20, L},             {"", 3, L},
    {"", 4, L},           {"Date", 10, L},
};

// Ids 9, 10, 13, 20, 22, 23 and 41..44 are placed by the writers that use them, never as columns.
constexpr int cDefaultOrder[ePrintFieldCount] = {
    0,  1,  37, 2,  24, 34, 29, 30, 3,  27, 28, 38, 35, 36, 33, 31, 32, 25, 39, 40, 26, 14, 8,
    19, 21, 4,  5,  6,  7,  12, 11, 15, 16, 17, 18, 45, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
};

// GetPrintFieldHeading replaces this row's heading with the region's text; GetPrintField still
// gives the row as it stands in the table.
constexpr int cBodyNameField = 34;
constexpr int cMaxListSize = 32;

// Takes the caller's line, so that a failed check points to the look-up and not to this helper.
bool IsValidId(int id, int line) {
    return CheckAssertion(id >= 0 && id < ePrintFieldCount, "printField < ePrintFieldCount", __FILE__, line);
}

}  // namespace

const PrintFieldDesc& GetPrintField(int id) {
    return IsValidId(id, __LINE__) ? cPrintFields[id] : cPrintFields[0];
}

const char* GetPrintFieldHeading(int id) {
    if (!IsValidId(id, __LINE__))
        return cPrintFields[0].heading;
    return id == cBodyNameField ? GetRegionString(eRegionString_BodyName) : cPrintFields[id].heading;
}

int GetPrintFieldAt(int position) {
    if (!CheckAssertion(position >= 0 && position < ePrintFieldCount, "orderPos < ePrintFieldCount", __FILE__,
                        __LINE__))
        return 0;
    // Position 2 gives id 37; position 0 and positions 36 to 45 give 0.
    return cDefaultOrder[position];
}

void AddPrintFields(PrintFieldSet& set, std::initializer_list<int> ids) {
    int read = 0;
    for (int id : ids) {
        if (id == -1 || read == cMaxListSize)
            break;
        // Skipped ids count as well, so 30 valid ids and two zeros reach the limit of 32.
        read++;
        if (id > 0 && id < ePrintFieldCount)
            set.Set(static_cast<uint8_t>(id));
    }
    // The ids read so far are already in the set when this check fails.
    CheckAssertion(read != cMaxListSize, "fieldNo != PRINT_FIELD_LIST_MAX_SIZE", __FILE__, __LINE__);
}
