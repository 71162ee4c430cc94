/*
 * Checks the AMBrc3 frame code in both directions: encoding, CRC, escaping, decoding and the
 * reasons given for refusal. Framed builds a frame independently of the encoder, so the tests can
 * compare the encoder's output with it and feed the decoder frames the encoder would not make.
 * Encode and DecodeError wrap the message's own methods and fail the test if the result is not the
 * expected success or refusal. The last test feeds random frames through the same decoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hardware/AmbRc3Frame.h"
#include "support/TempHome.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const CAmbRc3Message& message, bool asRequest) {
    Bytes bytes(cIoPortBufferSize);
    size_t length = 0;
    EXPECT_TRUE(message.Encode(asRequest, bytes.size(), bytes.data(), length));
    // The buffer is made large first and cut to the length that the encoder reports.
    bytes.resize(length);
    return bytes;
}

// A frame written by hand: the header with the given flags and wire type, the field bytes and the end
// marker, its CRC filled in and its inner bytes escaped.
Bytes Framed(uint16_t wireType, const Bytes& fieldBytes, uint16_t flags = 0) {
    // Two-byte values go low byte first: the CRC in bytes 4 and 5, the flags in 6 and 7, the type
    // in 8 and 9.
    Bytes frame{0x8E, 0x02, 0, 0, 0, 0, static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8),
                static_cast<uint8_t>(wireType), static_cast<uint8_t>(wireType >> 8)};
    frame.insert(frame.end(), fieldBytes.begin(), fieldBytes.end());
    frame.push_back(0x8F);
    // The CRC covers the whole frame, both markers included, with its own two bytes still zero and
    // before any escaping. Computing it later would give another value.
    uint16_t crc = AmbRc3Crc(frame.data(), frame.size());
    frame[4] = static_cast<uint8_t>(crc);
    frame[5] = static_cast<uint8_t>(crc >> 8);
    Bytes escaped{frame.front()};
    for (size_t i = 1; i + 1 < frame.size(); ++i) {
        // The three reserved values are sent as 0x8D followed by the value plus 0x20, so 0x8E
        // becomes 0x8D 0xAE. The loop leaves out the first and last byte, because the real markers
        // must stay raw.
        if (frame[i] >= 0x8D && frame[i] <= 0x8F) {
            escaped.push_back(0x8D);
            escaped.push_back(static_cast<uint8_t>(frame[i] + 0x20));
        } else {
            escaped.push_back(frame[i]);
        }
    }
    escaped.push_back(frame.back());
    return escaped;
}

// The three fields of a passing: transponder (DWord), clock (QWord), strength (Word).
const Bytes cPassingFields{3, 4, 0x39, 0x30, 0, 0, 4, 8, 1, 2, 3, 4, 5, 6, 7, 0, 5, 2, 0x64, 0};

std::string DecodeError(const Bytes& frame) {
    CAmbRc3Message message;
    // Starts out empty, so a refusal that writes no reason shows up as an empty string.
    char errorText[200] = {};
    EXPECT_FALSE(message.Decode(frame.data(), frame.size(), errorText));
    return errorText;
}

TEST(AmbRc3Frame, ClockRequestHasItsExactBytes) {
    CAmbRc3Message request(EAmbRc3MessageType_GetTime);
    request.SetField(CAmbRc3MessageField(1, EAmbRc3MessageFieldDataType_QWord, 0x1122334455667788));
    // A request names its field without data: UID 1 is followed by length 0 although a value was
    // set. The CRC 0x66FE appears as FE 66, and type 36 as 24 00.
    EXPECT_EQ(Encode(request, true), (Bytes{0x8E, 0x02, 0x00, 0x00, 0xFE, 0x66, 0x00, 0x00, 0x24, 0x00, 0x01, 0x00, 0x8F}));
}

TEST(AmbRc3Frame, CrcIsTheTableStepWithTheByteXoredAfter) {
    struct Case {
        Bytes bytes;
        uint16_t crc;
    };
    // Empty input returns the start value 0xFFFF. A zero byte changes nothing when xored in, so
    // 0xE1F0 shows the table step alone. The last case is the clock request from the test above
    // with its CRC bytes zero.
    for (const Case& c : std::vector<Case>{
             {{}, 0xFFFF},
             {{0x00}, 0xE1F0},
             {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xA69D},  // the common CCITT step gives 0x29B1
             {{0x8E, 0x8F}, 0x9380},
             {{0x8E, 0x02, 0, 0, 0, 0, 0, 0, 0x24, 0, 1, 0, 0x8F}, 0x66FE},
         }) {
        EXPECT_EQ(AmbRc3Crc(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes.size() << " bytes";
    }
}

TEST(AmbRc3Frame, EncodesFieldsInUidOrderWithTheirSizes) {
    CAmbRc3Message passing(EAmbRc3MessageType_Passing);
    // The fields are set in the order 5, 3, 4 but must come out as 3, 4, 5. The value 12345 is
    // 0x3039 and is sent as 39 30 00 00.
    passing.SetField(CAmbRc3MessageField(5, EAmbRc3MessageFieldDataType_Word, 0x64));
    passing.SetField(CAmbRc3MessageField(3, EAmbRc3MessageFieldDataType_DWord, 12345));
    passing.SetField(CAmbRc3MessageField(4, EAmbRc3MessageFieldDataType_QWord, 0x0007060504030201));
    EXPECT_EQ(Encode(passing, false), Framed(1, cPassingFields));
}

TEST(AmbRc3Frame, EscapingRoundTripsAndLeavesOtherHighBytesAlone) {
    // Search for a transponder whose frame has an escaped CRC byte: the CRC must be escaped too.
    for (uint32_t transponder = 0x8A8D8E8F; transponder < 0x8A8D8E8F + 100000; ++transponder) {
        CAmbRc3Message passing(EAmbRc3MessageType_Passing);
        passing.SetField(CAmbRc3MessageField(3, EAmbRc3MessageFieldDataType_DWord, transponder));
        // The clock holds all three reserved values and 0x8A, which lies just below them and must
        // not be escaped.
        passing.SetField(CAmbRc3MessageField(4, EAmbRc3MessageFieldDataType_QWord, 0x8F8E8D8A));
        passing.SetField(CAmbRc3MessageField(5, EAmbRc3MessageFieldDataType_Word, 0x8E));
        Bytes frame = Encode(passing, false);
        // Byte 4 is the low CRC byte, and a raw 0x8D there can only be the start of an escape
        // pair. Other transponders are passed over.
        if (frame[4] != 0x8D) continue;
        ASSERT_EQ(frame, Framed(1, {3, 4, static_cast<uint8_t>(transponder), static_cast<uint8_t>(transponder >> 8),
                                    static_cast<uint8_t>(transponder >> 16), static_cast<uint8_t>(transponder >> 24), 4,
                                    8, 0x8A, 0x8D, 0x8E, 0x8F, 0, 0, 0, 0, 5, 2, 0x8E, 0}));
        EXPECT_NE(std::find(frame.begin(), frame.end(), 0x8A), frame.end()) << "0x8A is sent as it is";
        // Just the two end markers may remain raw, as the inner 0x8E and 0x8F went out as 0x8D
        // 0xAE and 0x8D 0xAF.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x8E), 1);
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0x8F), 1);

        CAmbRc3Message decoded;
        char errorText[200] = {};
        ASSERT_TRUE(decoded.Decode(frame.data(), frame.size(), errorText)) << errorText;
        uint32_t number = 0;
        uint64_t clock = 0;
        uint16_t strength = 0;
        EXPECT_TRUE(decoded.GetDWord(3, number));
        EXPECT_EQ(number, transponder);
        EXPECT_TRUE(decoded.GetQWord(4, clock));
        EXPECT_EQ(clock, 0x8F8E8D8Au);
        EXPECT_TRUE(decoded.GetWord(5, strength));
        EXPECT_EQ(strength, 0x8E);
        // A getter succeeds only for a field of its own type; it does not narrow or widen the
        // value.
        EXPECT_FALSE(decoded.GetWord(3, strength)) << "field 3 is a DWord";
        EXPECT_FALSE(decoded.GetDWord(7, number)) << "no field 7";
        return;
    }
    FAIL() << "no frame with an escaped CRC byte";
}

TEST(AmbRc3Frame, DecodesTypesSkipsUnknownFieldsAndReadsLongLengths) {
    struct Case {
        const char* name;
        Bytes frame;
        int16_t type;
        bool hasPassingFields;
    };
    // Field 9 is not known for a passing, so the decoder must use its length of 3 to step over it
    // to field 3.
    Bytes withUnknown{9, 3, 0xAA, 0xBB, 0xCC};
    withUnknown.insert(withUnknown.end(), cPassingFields.begin(), cPassingFields.end());
    // The same passing with each length written in four bytes, which flag bit 0 announces.
    Bytes longLengths{3, 4, 0, 0, 0, 0x39, 0x30, 0, 0, 4, 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0, 5, 2, 0, 0, 0, 0x64, 0};
    // Wire type 2 is accepted but decodes to no type and keeps no fields, even though its bytes
    // are those of a passing. 0xFFFF is the error type. A lone UID at the end, with no length
    // after it, is ignored rather than refused.
    for (const Case& c : std::vector<Case>{
             {"passing", Framed(1, cPassingFields), EAmbRc3MessageType_Passing, true},
             {"unknown UID 9 first", Framed(1, withUnknown), EAmbRc3MessageType_Passing, true},
             {"four-byte lengths", Framed(1, longLengths, 1), EAmbRc3MessageType_Passing, true},
             {"status record", Framed(2, cPassingFields), EAmbRc3MessageType_None, false},
             {"error", Framed(0xFFFF, {1, 2, 7, 0, 2, 3, 'b', 'a', 'd'}), EAmbRc3MessageType_Error, false},
             {"no fields", Framed(36, {}), EAmbRc3MessageType_GetTime, false},
             {"a UID without room for its length", Framed(36, {7}), EAmbRc3MessageType_GetTime, false},
         }) {
        CAmbRc3Message message;
        char errorText[200] = {};
        ASSERT_TRUE(message.Decode(c.frame.data(), c.frame.size(), errorText)) << c.name << ": " << errorText;
        EXPECT_EQ(message.GetType(), c.type) << c.name;
        uint32_t transponder = 0;
        uint64_t clock = 0;
        uint16_t strength = 0;
        // Missing fields make a getter return false, so this is true only if all three were
        // decoded.
        EXPECT_EQ(message.GetDWord(3, transponder) && message.GetQWord(4, clock) && message.GetWord(5, strength),
                  c.hasPassingFields)
            << c.name;
        if (c.hasPassingFields) {
            EXPECT_EQ(transponder, 12345u) << c.name;
            EXPECT_EQ(clock, 0x0007060504030201u) << c.name;
            EXPECT_EQ(strength, 100) << c.name;
        }
    }
}

TEST(AmbRc3Frame, RefusesBrokenFramesWithTheirReason) {
    TempHome home;  // a refused size writes a diagnostic dump
    Bytes badCrc = Framed(1, cPassingFields);
    // Flips the lowest bit of the CRC, so the error text must report the good CRC xor 1 as
    // received.
    badCrc[4] ^= 0x01;
    // Field 4 must be a QWord of 8 bytes, but here it declares and carries 4.
    Bytes shortClock = Framed(1, {3, 4, 0x39, 0x30, 0, 0, 4, 4, 1, 2, 3, 4, 5, 2, 0x64, 0});
    // Declares 32 bytes of data with only 4 before the end marker.
    Bytes pastTheEnd = Framed(1, {3, 0x20, 1, 2, 3, 4});
    // The four-byte length is 0x7FFFFFFF, the largest signed 32-bit value, so a check that adds it
    // to a position could overflow.
    Bytes longPastTheEnd = Framed(1, {9, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, 1);
    // 0x8D before the end marker turns it into 0x6F: the frame has lost its end, and its CRC is right for that.
    Bytes swallowed{0x8E, 0x02, 0, 0, 0, 0, 0, 0, 0x01, 0, 9, 1, 0x6F};
    uint16_t crc = AmbRc3Crc(swallowed.data(), swallowed.size());
    swallowed[4] = static_cast<uint8_t>(crc);
    swallowed[5] = static_cast<uint8_t>(crc >> 8);
    // The CRC bytes are written unescaped here, so the case is only valid if neither of them is a
    // reserved value.
    ASSERT_TRUE(swallowed[4] < 0x8D || swallowed[4] > 0x8F);
    ASSERT_TRUE(swallowed[5] < 0x8D || swallowed[5] > 0x8F);
    // On the wire the frame now ends in 0x8D 0x8F, which unescapes to 0x8F minus 0x20, or 0x6F.
    swallowed.back() = 0x8D;
    swallowed.push_back(0x8F);

    struct Case {
        const char* name;
        Bytes frame;
        std::string error;
    };
    Bytes good = Framed(1, cPassingFields);
    // Reads the CRC straight from the escaped frame, which works only while neither of its bytes
    // needed escaping.
    uint16_t goodCrc = static_cast<uint16_t>(good[4] | good[5] << 8);
    std::string crcText = "Incorrect CRC. Received " + std::to_string(goodCrc ^ 1) + ". Calculated " + std::to_string(goodCrc);
    // The smallest frame is 11 bytes, a header of 10 and the end marker, counted after unescaping.
    // Several frames carry zero CRC bytes yet expect a size or escape reason, so those checks must
    // come before the CRC check. Type 0xFFFF is reported as the signed value -1, and an unknown
    // field has data type 0.
    for (const Case& c : std::vector<Case>{
             {"ten bytes", {0x8E, 2, 0, 0, 0, 0, 0, 0, 1, 0x8F}, "AMBrc3 message is too small"},
             {"escapes leave ten bytes", {0x8E, 2, 0, 0, 0, 0, 0, 0, 0x8D, 0xAE, 0x8F}, "AMBrc3 message is too small"},
             {"escaped byte below 0x20", {0x8E, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0x8D, 0x1F, 0x8F}, "Invalid escaped character \x1F"},
             {"altered CRC", badCrc, crcText},
             {"clock of 4 bytes", shortClock, "Invalid AMBrc3 field. Message Type 1. Field UID 4. Data Type 5. Data Size 4"},
             {"data past the end", pastTheEnd, "Invalid AMBrc3 field. Message Type 1. Field UID 3. Data Type 4. Data Size 32"},
             {"long length past the end", longPastTheEnd,
              "Invalid AMBrc3 field. Message Type 1. Field UID 9. Data Type 0. Data Size 2147483647"},
             {"end marker swallowed", swallowed, "Invalid AMBrc3 field. Message Type 1. Field UID 9. Data Type 0. Data Size 1"},
             {"empty text", Framed(0xFFFF, {2, 0}), "Invalid AMBrc3 field. Message Type -1. Field UID 2. Data Type 8. Data Size 0"},
             {"longer than a read", Bytes(513, 0x8E), "AMBrc3 message is too long"},
         }) {
        EXPECT_EQ(DecodeError(c.frame), c.error) << c.name;
    }
}

// Random frames, half of them with a right CRC so that their fields are read: every one decodes or
// is refused with a reason, and none reads outside its bytes (the sanitizer run shows that).
TEST(AmbRc3Frame, RandomFramesAreDecodedOrRefusedSafely) {
    std::mt19937 random(20261218);
    int accepted = 0;
    int fieldsRefused = 0;
    for (int run = 0; run < 20000; ++run) {
        // Gives 11 to 210 bytes, so no frame is refused merely for being too small before
        // unescaping.
        size_t length = 11 + random() % 200;
        auto frame = std::make_unique<uint8_t[]>(length);  // exactly its size, so a read past it shows
        // About one byte in eight is the escape byte, far more than chance would give, so that
        // unescaping is exercised often.
        for (size_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(random() % 8 == 0 ? 0x8D : random());
        frame[0] = 0x8E;
        frame[length - 1] = 0x8F;
        // Picks between one-byte and four-byte field lengths, so both ways of reading them are
        // covered.
        frame[6] = static_cast<uint8_t>(random() % 2);
        frame[8] = static_cast<uint8_t>(random() % 2 ? 1 : 36);
        frame[9] = 0;
        if (run % 2 == 0) {
            Bytes plain(frame.get(), frame.get() + length);
            // With the inner escape bytes gone, unescaping has nothing to change, so the CRC
            // computed here matches what the decoder calculates.
            std::replace(plain.begin() + 1, plain.end() - 1, uint8_t{0x8D}, uint8_t{0x8C});
            plain[4] = plain[5] = 0;
            uint16_t crc = AmbRc3Crc(plain.data(), plain.size());
            std::copy(plain.begin(), plain.end(), frame.get());
            frame[4] = static_cast<uint8_t>(crc);
            frame[5] = static_cast<uint8_t>(crc >> 8);
        }
        CAmbRc3Message message;
        char errorText[200] = {};
        if (message.Decode(frame.get(), length, errorText)) {
            ++accepted;
        } else {
            ASSERT_NE(errorText[0], '\0') << "run " << run;
            // Searching backwards from position 0 finds the text only at the very start, so this
            // counts refusals by their prefix.
            fieldsRefused += std::string(errorText).rfind("Invalid AMBrc3 field", 0) == 0;
        }
    }
    // Both counts guard against a test that passes because every frame failed at the CRC and no
    // field was ever read.
    EXPECT_GT(accepted, 0) << "some frames reach the end of their fields";
    EXPECT_GT(fieldsRefused, 0) << "some frames have their fields refused";
}

}  // namespace
