#pragma once

#include <cstdint>
#include <initializer_list>

#include "model/records/Bitmap.h"

// The column kinds of every table: a printout, an HTML page, a CSV file or the spectator display.
constexpr int ePrintFieldCount = 46;

enum PrintFieldAlignment : uint8_t {
    PrintFieldAlignment_Left = 0,
    PrintFieldAlignment_Right = 1,
    PrintFieldAlignment_Centre = 2,
};

struct PrintFieldDesc {
    const char* heading;
    int32_t width;  // in characters; each device turns it into its own column width
    uint8_t alignment;
};

// The row of an id. An id outside 0..45 fails its check and gives the empty row of id 0.
const PrintFieldDesc& GetPrintField(int id);
// The heading; for id 34 the national body's name of the region. Checked as GetPrintField.
const char* GetPrintFieldHeading(int id);
// The id at a position of the default column order; a position outside 0..45 fails its check
// and gives 0.
int GetPrintFieldAt(int position);

// Sets each id of 1..45; 0 (an optional column switched off) and other ids are skipped. Reading
// stops at a -1 or after 32 ids, and a list that reaches 32 ids fails its check.
void AddPrintFields(PrintFieldSet& set, std::initializer_list<int> ids);
