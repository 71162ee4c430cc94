#pragma once

#include <string>

// The region terms, a constant table by term and region (0 United Kingdom, 1 USA & Canada, 2 Africa),
// here so that every text that names one has its words whatever the program links. The model tells
// which region is in force; until it does, region 0's words hold, as in a fresh settings record.
constexpr int cRegionTermCount = 11;
constexpr int cRegionCount = 3;
// "" outside the table.
const char* RegionTermText(int term, int region);

// The region in force, read when a text is made.
void SetRegionProvider(int (*provider)());
// The term in the region in force.
std::string GetRegionTerm(int term);
