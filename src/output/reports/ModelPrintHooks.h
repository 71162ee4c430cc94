#pragma once

#include <cstdint>

#include "output/fields/OutputTarget.h"

// The archive's and the championship's reports to a target: the model hands its member list or
// its tables to the report composer through these. Each gives the composer's success flag.
bool PrintArchiveByNumber(const OutputTarget& target);
bool PrintArchiveByName(const OutputTarget& target);
bool SaveArchiveAsCsv(const OutputTarget& target);
// The chosen kinds of tables with the championship's rules; columnMode 1 shows the best rounds.
bool OutputChampionshipTables(const OutputTarget& target, bool classes, bool formulas, uint8_t columnMode);
