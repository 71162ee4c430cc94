/*
 * Turns AMBrc text records into typed fields and back. A command is built by the constructor from
 * a row of the message-type table and written out by Format. A received record goes through Parse,
 * which cuts it at the separators, has ParseField convert each piece, and last looks up the
 * matching table row. The getters check presence, kind and range at the moment a field is read, so
 * a record can parse and still be refused later. Failures in checks here raise the same
 * VantrelException.
 */
#include "hardware/AMBrcMessage.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/errors/VantrelException.h"

// The row number is the type index, so the order must stay in step with AMBrcMessageTypeIndex: row
// 8 is {'?', 3, 11, true}, the connect command. FindTypeIndex tells the '?' rows apart by
// commandCode alone, so each needs a different one.
const AMBrcMessageType cAMBrcMessageTypes[cAMBrcMessageTypeCount] = {
    {'@', 7, -1, false}, {'#', 3, -1, false}, {'?', 3, 0, false},  {'?', 4, 2, false},
    {'?', 4, 13, false}, {'?', 3, 1, false},  {'?', 3, 12, true},  {'?', 3, 33, false},
    {'?', 3, 11, true},  {'?', 4, 5, true},   {'?', 4, 9, true},   {'?', 3, 10, true},
    {'?', 5, 14, true},  {'?', 6, 15, false}, {'?', 4, 37, true},  {'?', 4, 24, true},
    {'$', 5, -1, false},
};

namespace {

constexpr int64_t cMillionths = 1000000;
// Beyond this many whole seconds a fraction is held at the limit; every range check refuses it.
constexpr int64_t cLargestSeconds = INT64_MAX / cMillionths - 1;

bool IsSeparator(char c) {
    return c == ';' || c == ',' || c == '\t';
}

bool IsRecordType(char c) {
    return c == '@' || c == '#' || c == '$' || c == '?';
}

// A C integer conversion with base detection; values beyond 32 bits are held at the limits.
int32_t ConvertInteger(const char* text) {
    // Base 0 lets the prefix choose the base: "0x1F" gives 31 and "010" gives 8. Text without a
    // leading number gives 0, not an error.
    long long value = strtoll(text, nullptr, 0);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A decimal fraction in millionths, read by decimal arithmetic (no binary rounding): an optional
// sign, digits, and after a point up to six digits that count; reading stops at any other byte.
int64_t ConvertFraction(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t seconds = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        int digit = *text - '0';
        // The limit is tested before multiplying, so the sum cannot overflow; once held at
        // cLargestSeconds it stays there whatever digits follow.
        seconds = seconds <= (cLargestSeconds - digit) / 10 ? seconds * 10 + digit : cLargestSeconds;
    }
    int64_t fraction = 0;
    int64_t scale = cMillionths;
    if (*text == '.') {
        for (++text; *text >= '0' && *text <= '9'; ++text) {
            // For ".345" the digits add 300000, 40000 and 5000. From the seventh digit on scale is
            // 0, so further digits are read but add nothing.
            scale /= 10;
            fraction += (*text - '0') * scale;
        }
    }
    int64_t value = seconds * cMillionths + fraction;
    return negative ? -value : value;
}

std::string FormatFraction(int64_t millionths) {
    std::string text = millionths < 0 ? "-" : "";
    // Negating as unsigned keeps even INT64_MIN free of signed overflow.
    uint64_t magnitude = millionths < 0 ? 0 - static_cast<uint64_t>(millionths) : millionths;
    // The remainder loses its leading zeros here and is padded back to six digits: 5 millionths
    // become "0.000005", not "0.5".
    std::string digits = std::to_string(magnitude % cMillionths);
    return text + std::to_string(magnitude / cMillionths) + "." + std::string(6 - digits.size(), '0') +
           digits;
}

}  // namespace

// typeIndex must be a row of the table, as it is used unchecked. The command code goes third
// because FindTypeIndex looks for it in field 2.
AMBrcMessage::AMBrcMessage(uint8_t typeIndex, int32_t field0, int32_t field1, Callback callback)
    : typeIndex(typeIndex), typeChar(cAMBrcMessageTypes[typeIndex].type), callback(std::move(callback)) {
    AddInt(field0);
    AddInt(field1);
    AddInt(cAMBrcMessageTypes[typeIndex].commandCode);
}

// The row's maxFields can be lower than cMaxFields, so typeIndex has to be set before the first
// call.
void AMBrcMessage::AddInt(int32_t value) {
    if (fieldCount >= cMaxFields || fieldCount >= cAMBrcMessageTypes[typeIndex].maxFields) {
        throw VantrelException(MessageCode_InvalidAMBMessage);
    }
    fields[fieldCount++] = AMBrcField{AMBrcFieldKind_Integer, value, 0};
}

// Replaces a field that is already there, whatever its kind; it cannot lengthen the record.
void AMBrcMessage::SetInt(uint32_t index, int32_t value) {
    if (index >= fieldCount) throw VantrelException(MessageCode_InvalidAMBMessage);
    fields[index] = AMBrcField{AMBrcFieldKind_Integer, value, 0};
}

const AMBrcField& AMBrcMessage::FieldOfKind(uint32_t index, AMBrcFieldKind kind) const {
    if (index >= fieldCount || fields[index].kind != kind) throw VantrelException(MessageCode_InvalidAMBMessage);
    return fields[index];
}

// Both limits are inclusive, and max comes before min in the argument list.
int32_t AMBrcMessage::GetInt(uint32_t index, int32_t max, int32_t min) const {
    int32_t value = FieldOfKind(index, AMBrcFieldKind_Integer).integer;
    if (value < min || value > max) throw VantrelException(MessageCode_InvalidAMBMessage);
    return value;
}

uint32_t AMBrcMessage::GetHundredths(uint32_t index, uint32_t maxSeconds) const {
    int64_t millionths = FieldOfKind(index, AMBrcFieldKind_Fraction).millionths;
    // The range is tested before truncation: with maxSeconds 60, 60.000001 is refused although it
    // would truncate to 6000 hundredths. A valid 12.345678 gives 1234.
    if (millionths < 0 || millionths > static_cast<int64_t>(maxSeconds) * cMillionths) {
        throw VantrelException(MessageCode_InvalidAMBMessage);
    }
    return static_cast<uint32_t>(millionths / (cMillionths / 100));
}

// A connect command with fields 1 and 0 becomes 0x01 followed by "?,1,0,11," and "\r\n".
std::string AMBrcMessage::Format() const {
    std::string text{cStartByte, typeChar, ','};
    for (uint32_t i = 0; i < fieldCount; ++i) {
        const AMBrcField& field = fields[i];
        text += field.kind == AMBrcFieldKind_Fraction ? FormatFraction(field.millionths) : std::to_string(field.integer);
        text += ',';
    }
    return text + "\r\n";
}

void AMBrcMessage::Parse(const char* data, size_t length) {
    if (length <= 4 || data[0] != cStartByte || !IsRecordType(data[1]))
        throw VantrelException(MessageCode_InvalidAMBMessage);
    // Set before any field is read, because ParseField uses it to decide which field is a
    // fraction. The resent mark and the callback are left as they were.
    typeChar = data[1];
    fieldCount = 0;
    // The byte after the type is a separator, skipped unread; a field counts only when a separator
    // follows it inside the record, so the text before "\r\n" is never read.
    size_t start = 3;
    for (size_t i = start; i < length; ++i) {
        if (!IsSeparator(data[i])) continue;
        // Two separators in a row give a length of 0 here, which ParseField refuses.
        ParseField(data + start, i - start);
        start = i + 1;
    }
    FindTypeIndex();
}

void AMBrcMessage::ParseField(const char* text, size_t length) {
    if (length == 0 || length > cMaxFieldText || fieldCount >= cMaxFields)
        throw VantrelException(MessageCode_InvalidAMBMessage);
    // The zeroed buffer is one byte longer than the longest field, so the converters find a
    // terminator; the text inside the record has none.
    char buffer[cMaxFieldText + 1] = {};
    memcpy(buffer, text, length);
    AMBrcField& field = fields[fieldCount];
    if (typeChar == '@' && fieldCount == 3) {
        field = AMBrcField{AMBrcFieldKind_Fraction, 0, ConvertFraction(buffer)};
    } else {
        field = AMBrcField{AMBrcFieldKind_Integer, ConvertInteger(buffer), 0};
    }
    ++fieldCount;
}

void AMBrcMessage::FindTypeIndex() {
    for (uint8_t row = 0; row < cAMBrcMessageTypeCount; ++row) {
        const AMBrcMessageType& type = cAMBrcMessageTypes[row];
        if (type.type != typeChar) continue;
        // A '?' record with fewer than three fields makes GetInt throw. Other types take the first
        // row with their character.
        if (typeChar != '?' || type.commandCode == GetInt(2, 255, 0)) {
            typeIndex = row;
            return;
        }
    }
    throw VantrelException(MessageCode_InvalidAMBMessage);
}

// The flag, not the moved-from function, decides whether a claim succeeds. No lock is taken, so
// threads sharing a message must serialise their claims, and a caller must test the result for
// empty before calling it.
AMBrcMessage::Callback AMBrcMessage::ClaimCallback() {
    if (callbackDone) return {};
    callbackDone = true;
    return std::move(callback);
}
