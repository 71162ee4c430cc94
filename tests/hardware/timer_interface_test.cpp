/*
 * Pins how TimerInterface finds a message's start and end markers in raw bytes, and how a TimerHit
 * begins and maps its transponder to a digit slot. The marker tests go through a stub subclass
 * whose overrides do nothing, so it is the base class's searching that is exercised. Found
 * pointers are turned into offsets, which lets the expected results stand in a table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/TimerInterface.h"

namespace {

class FramingOnly : public TimerInterface {
public:
    FramingOnly(const char* start, const char* end) : TimerInterface(nullptr, start, end, 15) {}
    bool Connect() override { return true; }
    void Disconnect() override {}
    bool HandleMessage(const uint8_t*, uint16_t, const HitCallback&, char*) override { return true; }
};

constexpr long cNotFound = -1;

// Turns a search result into an offset within data; a null pointer, meaning no marker, becomes
// cNotFound.
long Position(const uint8_t* found, const std::string& data) {
    return found == nullptr ? cNotFound : found - reinterpret_cast<const uint8_t*>(data.data());
}

TEST(TimerInterface, FindsAMarkerOnlyWhenItLiesWhollyInTheData) {
    struct Case {
        const char* start;
        const char* end;
        std::string data;
        long startAt;
        long endAt;
    };
    // "abc\r" holds half of the end marker and must not match; with two messages the first marker
    // of each kind wins. The case with zero bytes passes its length, 4, because a plain literal
    // would end at the first zero.
    const std::vector<Case> cases = {
        {"@", "\r\n", "x@12", 1, cNotFound},
        {"@", "\r\n", "x12", cNotFound, cNotFound},
        {"@", "\r\n", "abc\r", cNotFound, cNotFound},
        {"@", "\r\n", "abc\r\n", cNotFound, 3},
        {"@", "\r\n", "@1\r\n@2\r\n", 0, 2},
        {"\x01", "\r\n", std::string("\x00\x00\x01?", 4), 2, cNotFound},
        {"\x8E", "\x8F", "\x8F\x8E\x8F", 1, 0},
        {"@", "\r\n", "", cNotFound, cNotFound},
    };
    for (const Case& c : cases) {
        FramingOnly framing(c.start, c.end);
        auto bytes = reinterpret_cast<const uint8_t*>(c.data.data());
        EXPECT_EQ(Position(framing.FindStart(bytes, c.data.size()), c.data), c.startAt) << c.data;
        EXPECT_EQ(Position(framing.FindEnd(bytes, c.data.size()), c.data), c.endAt) << c.data;
    }
}

TEST(TimerInterface, SearchesOnlyTheGivenLength) {
    FramingOnly framing("@", "\r\n");
    const std::string data = "abc\r\n@";
    auto bytes = reinterpret_cast<const uint8_t*>(data.data());
    // Four bytes stop between \r and \n, and five stop just before the @ at offset 5.
    EXPECT_EQ(framing.FindEnd(bytes, 4), nullptr);
    EXPECT_EQ(framing.FindStart(bytes, 5), nullptr);
    EXPECT_EQ(Position(framing.FindStart(bytes, 6), data), 5);
}

TEST(TimerInterface, KeepsAtMostFifteenMarkerBytes) {
    FramingOnly framing("0123456789abcdefXYZ", "\r\n");
    EXPECT_STREQ(framing.GetStartMarker(), "0123456789abcde");
    EXPECT_STREQ(framing.GetEndMarker(), "\r\n");
    EXPECT_EQ(framing.GetMaxMessageLength(), 15);
}

TEST(TimerHit, StartsEmptyAndSlotsByTheLastDigit) {
    TimerHit hit(cHitKindPassing);
    EXPECT_EQ(hit.kind, 2);
    EXPECT_EQ(hit.transponder, 0u);
    EXPECT_EQ(hit.time, 0u);
    EXPECT_EQ(hit.status.signalStrength, 0);
    EXPECT_EQ(hit.status.battery, TransponderStatus::cBatteryUnknown);

    struct Case {
        uint32_t transponder;
        int slot;
    };
    // The slot is the last digit less one, with 0 going to 9: 1231 gives 0, 100 gives 9.
    for (Case c : std::vector<Case>{{1231, 0}, {9, 8}, {100, 9}, {0, 9}, {5, 4}, {9999999, 8}}) {
        hit.transponder = c.transponder;
        EXPECT_EQ(hit.GetDigitSlot(), c.slot) << c.transponder;
    }
}

}  // namespace
