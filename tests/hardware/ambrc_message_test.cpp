/*
 * Checks the AMBrc text record as data, with no port or decoder: parsing bytes into typed fields,
 * reading them within limits, and formatting commands. Parsing looks at the shape of a record and
 * throws code 37 when it is wrong, while the range and kind of a field are checked when GetInt or
 * GetHundredths reads it. Hence a record can parse and still refuse a read. Fields are counted
 * from 0, with the decoder id first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hardware/AMBrcMessage.h"
#include "runtime/errors/VantrelException.h"
#include "support/ExceptionCode.h"

namespace {

const std::string cRealPassing = "\x01@\t20\t2\t8533156\t596.126\t400\t163\t2\tx14F5\r\n";

AMBrcMessage Parsed(const std::string& record) {
    AMBrcMessage message;
    message.Parse(record.data(), record.size());
    return message;
}

}  // namespace

TEST(AMBrcMessage, ParsesRecordsWithEverySeparator) {
    struct Case {
        std::string record;
        uint8_t typeIndex;
        uint32_t fieldCount;
    };
    // Separators may be mixed within a record, and text after the last one is not counted as a
    // field. For a command, marked by ?, the field at index 2 picks the type: 11 is Connect, 9
    // RunningTime and 37 Initialise, which 0x25 also spells.
    std::vector<Case> cases = {
        {cRealPassing, AMBrcMessageType_Passing, 7},
        {"\x01@,20,2,8533156,596.126,400,163,2,x14F5\r\n", AMBrcMessageType_Passing, 7},
        {"\x01@;20;2;8533156;596.126;400;163;2;\r\n", AMBrcMessageType_Passing, 7},
        {"\x01@\t20,2;8533156\t596.126,400;163\t2,\r\n", AMBrcMessageType_Passing, 7},
        {"\x01#\t20\t7\t\r\n", 1, 2},
        {"\x01$\t20\t3\t1\tx0000\r\n", AMBrcMessageType_Response, 3},
        {"\x01?,1,0,11,\r\n", AMBrcMessageType_Connect, 3},
        {"\x01?,1,0,9,42,\r\n", AMBrcMessageType_RunningTime, 4},
        {"\x01?,1,0,37,0,\r\n", AMBrcMessageType_Initialise, 4},
        {"\x01?,1,0,0x25,0,\r\n", AMBrcMessageType_Initialise, 4},
    };
    for (const Case& c : cases) {
        AMBrcMessage message = Parsed(c.record);
        EXPECT_EQ(message.GetTypeIndex(), c.typeIndex) << c.record;
        EXPECT_EQ(message.GetFieldCount(), c.fieldCount) << c.record;
    }
}

TEST(AMBrcMessage, ReadsThePassingFields) {
    AMBrcMessage message = Parsed(cRealPassing);
    // The arguments are the index, then the largest and the smallest value allowed.
    EXPECT_EQ(message.GetInt(0, 254, 0), 20);
    EXPECT_EQ(message.GetInt(2, 9999999, 2097152), 8533156);
    EXPECT_EQ(message.GetHundredths(3, 163840), 59612u);
    EXPECT_EQ(message.GetInt(5, 255, 0), 163);
    EXPECT_EQ(message.GetInt(6, 15, 0), 2);
}

TEST(AMBrcMessage, ConvertsIntegersWithBaseDetection) {
    // A leading 0x means base 16 and a leading 0 base 8, so 017 reads as 8 + 7 = 15.
    AMBrcMessage message = Parsed("\x01#,0x1F,017,-5,\r\n");
    EXPECT_EQ(message.GetInt(0, 100, 0), 31);
    EXPECT_EQ(message.GetInt(1, 100, 0), 15);
    EXPECT_EQ(message.GetInt(2, 0, -10), -5);
}

TEST(AMBrcMessage, TurnsSecondsIntoHundredthsExactly) {
    struct Case {
        const char* seconds;
        uint32_t hundredths;
    };
    // Digits after the second decimal are cut off, not rounded. 0.29 and 4.35 catch arithmetic on
    // doubles: times 100 they come out just under 29 and 435, which plain truncation would turn
    // into 28 and 434.
    for (Case c : std::vector<Case>{{"12.349000", 1234},
                                    {"12.349", 1234},
                                    {"0.29", 29},
                                    {"0.290000", 29},
                                    {"1.1", 110},
                                    {"4.35", 435},
                                    {"596.126", 59612},
                                    {"7", 700},
                                    {"163840.000000", 16384000},
                                    {"0.009999999", 0}}) {
        std::string record = std::string("\x01@,1,2,2097152,") + c.seconds + ",0,0,0,\r\n";
        EXPECT_EQ(Parsed(record).GetHundredths(3, 163840), c.hundredths) << c.seconds;
    }
    // 163840 seconds is the highest value allowed, so one hundredth more is refused. Parsing
    // happens outside the check and must succeed; it is the read that throws.
    for (const char* refused : {"163840.01", "-0.5", "99999999999999"}) {
        std::string record = std::string("\x01@,1,2,2097152,") + refused + ",0,0,0,\r\n";
        AMBrcMessage message = Parsed(record);
        EXPECT_THROW(message.GetHundredths(3, 163840), VantrelException) << refused;
    }
}

TEST(AMBrcMessage, RefusesMalformedRecordsWithCode37) {
    for (const std::string& record : std::vector<std::string>{
             "@,1,0,11,\r\n",                         // no start byte
             "\x01@\r\n",                             // four bytes
             "\x01X,1,2,\r\n",                        // unknown type
             "\x01?,1,0,99,\r\n",                     // no such command
             "\x01?,1,0,\r\n",                        // a command without its code
             "\x01@,1,,2,\r\n",                       // empty field
             "\x01@,1234567890123456,2,\r\n",         // 16 characters
             "\x01#,1,2,3,4,5,6,7,8,\r\n",            // an eighth field
         }) {
        EXPECT_EQ(ExceptionCodeOf([&] { Parsed(record); }), 37) << record;
    }
    // A field of fifteen characters still parses, where sixteen are refused above. The number is
    // far beyond 32 bits, but ranges are not checked until it is read.
    EXPECT_EQ(ExceptionCodeOf([] { Parsed("\x01#,123456789012345,\r\n"); }), 0);
}

TEST(AMBrcMessage, LeavesTheFieldBeforeTheEndUnread) {
    // A field counts once a separator closes it; the 1 runs straight into the line end, so two
    // fields remain and index 2 does not exist.
    AMBrcMessage message = Parsed("\x01$,20,3,1\r\n");
    EXPECT_EQ(message.GetFieldCount(), 2u);
    EXPECT_THROW(message.GetInt(2, 37, 0), VantrelException);
}

TEST(AMBrcMessage, RefusesFieldsOutOfRangeOrOfTheOtherKind) {
    AMBrcMessage message = Parsed(cRealPassing);
    // In turn: above the maximum, below the minimum, a decimal read as an integer, an integer read
    // as seconds, an index past the last field, and a number too large for 32 bits.
    EXPECT_THROW(message.GetInt(2, 999999, 0), VantrelException);
    EXPECT_THROW(message.GetInt(0, 254, 21), VantrelException);
    EXPECT_THROW(message.GetInt(3, 1000, 0), VantrelException);
    EXPECT_THROW(message.GetHundredths(2, 163840), VantrelException);
    EXPECT_THROW(message.GetInt(7, 15, 0), VantrelException);
    EXPECT_THROW(Parsed("\x01#,99999999999,\r\n").GetInt(0, INT32_MAX - 1, 0), VantrelException);
}

TEST(AMBrcMessage, FormatsCommandsAsTheDecoderReadsThem) {
    AMBrcMessage connect(AMBrcMessageType_Connect, 1, 0);
    AMBrcMessage initialise(AMBrcMessageType_Initialise, 20, 0);
    initialise.AddInt(0);
    AMBrcMessage runningTime(AMBrcMessageType_RunningTime, 7, 0);
    runningTime.AddInt(3725);
    EXPECT_EQ(connect.Format(), "\x01?,1,0,11,\r\n");
    EXPECT_EQ(initialise.Format(), "\x01?,20,0,37,0,\r\n");
    EXPECT_EQ(runningTime.Format(), "\x01?,7,0,9,3725,\r\n");
    runningTime.SetInt(0, 21);
    EXPECT_EQ(runningTime.Format(), "\x01?,21,0,9,3725,\r\n");
    // Formatting writes commas whatever the record used, gives the seconds six decimals and leaves
    // out the part after the last separator.
    EXPECT_EQ(Parsed(cRealPassing).Format(), "\x01@,20,2,8533156,596.126000,400,163,2,\r\n");
}

TEST(AMBrcMessage, RefusesFieldsBeyondTheRowsLimit) {
    AMBrcMessage connect(AMBrcMessageType_Connect, 1, 0);
    // The field limit depends on the command type: the constructor already fills Connect's three,
    // while Initialise takes one more, at index 3.
    EXPECT_THROW(connect.AddInt(5), VantrelException);
    AMBrcMessage initialise(AMBrcMessageType_Initialise, 1, 0);
    initialise.AddInt(0);
    EXPECT_THROW(initialise.AddInt(0), VantrelException);
    EXPECT_THROW(initialise.SetInt(4, 0), VantrelException);
}

TEST(AMBrcMessage, HandsOutItsCallbackOnce) {
    int calls = 0;
    AMBrcMessage message(AMBrcMessageType_Connect, 1, 0, [&](bool) { ++calls; });
    AMBrcMessage copy = message;
    // Claiming empties this message but not the copy made before it, so the two claims that
    // succeed bring calls to 2.
    message.ClaimCallback()(true);
    EXPECT_FALSE(message.ClaimCallback());
    copy.ClaimCallback()(false);
    EXPECT_EQ(calls, 2);
}

// Random records of every length the controller hands over: each parses or is refused with code 37,
// and none is read outside its bytes (the sanitizer run shows that).
TEST(AMBrcMessage, RandomRecordsAreParsedOrRefusedSafely) {
    // The fixed seed gives the same records on each run, so a reported run number can be
    // reproduced.
    std::mt19937 random(20261218);
    const std::string alphabet = "@#$?0123456789,;\t.-x\r\n";
    int parsed = 0;
    for (int run = 0; run < 20000; ++run) {
        const size_t length = 1 + random() % 62;
        auto record = std::make_unique<char[]>(length);  // exactly its size, so a read past it shows
        for (size_t i = 0; i < length; ++i) record[i] = alphabet[random() % alphabet.size()];
        // Without the start byte nearly all records would be refused at once and the rest of the
        // parser hardly reached.
        record[0] = AMBrcMessage::cStartByte;
        int code = ExceptionCodeOf([&] {
            AMBrcMessage message;
            message.Parse(record.get(), length);
        });
        ASSERT_TRUE(code == 0 || code == 37) << "run " << run;
        parsed += code == 0;
    }
    EXPECT_GT(parsed, 0) << "some records are whole";
}
