#pragma once

#include <cstdint>

// A font of the spectator display. The colour is an RGB reference: red in the low byte.
struct FontSpec {
    static constexpr int cFaceSize = 32;

    FontSpec();
    // The face is cut to 31 characters; bold and italic are stored as 0 or 1.
    FontSpec(int32_t size, const char* face, uint32_t colour, bool bold, bool italic);

    int32_t size = 12;
    uint32_t colour = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    char face[cFaceSize] = "Arial";
};
