#include "output/reports/CellTexts.h"

#include <cstdio>

#include "runtime/NumberFunctions.h"

std::string HundredthsText(int32_t hundredths) {
    char text[32];
    FormatFixed(text, sizeof text, hundredths, 2, 2);
    return text;
}

std::string RoundHeading(const char* format, int round) {
    // Only the two formats of the print-field table come here: a letter and "%i".
    return std::string(format, format[0] ? 1 : 0) + std::to_string(round);
}
