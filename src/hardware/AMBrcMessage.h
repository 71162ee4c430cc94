#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// One row of the AMBrc message-type table: a record's type index is its row.
struct AMBrcMessageType {
    char type;
    uint8_t maxFields;
    int16_t commandCode;  // -1 for the rows that are not commands
    bool answered;        // the decoder answers the command with a "$" record
};

constexpr size_t cAMBrcMessageTypeCount = 17;
extern const AMBrcMessageType cAMBrcMessageTypes[cAMBrcMessageTypeCount];

// The rows the system uses by name.
enum AMBrcMessageTypeIndex : uint8_t {
    AMBrcMessageType_Passing = 0,
    AMBrcMessageType_Connect = 8,
    AMBrcMessageType_RunningTime = 10,
    AMBrcMessageType_Initialise = 14,
    AMBrcMessageType_Response = 16,
};

enum AMBrcFieldKind : uint8_t {
    AMBrcFieldKind_None = 0,
    AMBrcFieldKind_Integer = 1,
    AMBrcFieldKind_Fraction = 2,
};

// A fraction is held in millionths, the resolution of its written form, so that a time converts
// to hundredths exactly.
struct AMBrcField {
    AMBrcFieldKind kind = AMBrcFieldKind_None;
    int32_t integer = 0;
    int64_t millionths = 0;
};

// One AMBrc record: 0x01, the type character, a separator, up to seven fields each followed by a
// separator, then "\r\n". Every malformed record or field raises VantrelException 37.
class AMBrcMessage {
public:
    using Callback = std::function<void(bool ok)>;

    static constexpr uint32_t cMaxFields = 7;
    static constexpr size_t cMaxFieldText = 15;
    static constexpr char cStartByte = 0x01;

    AMBrcMessage() = default;
    // A command of table row typeIndex: field 0, field 1 and the row's command code.
    AMBrcMessage(uint8_t typeIndex, int32_t field0, int32_t field1, Callback callback = {});

    void AddInt(int32_t value);
    void SetInt(uint32_t index, int32_t value);
    int32_t GetInt(uint32_t index, int32_t max, int32_t min) const;
    // A fraction field of 0 to maxSeconds as whole hundredths, truncated toward zero.
    uint32_t GetHundredths(uint32_t index, uint32_t maxSeconds) const;

    std::string Format() const;
    void Parse(const char* data, size_t length);

    uint8_t GetTypeIndex() const { return typeIndex; }
    uint32_t GetFieldCount() const { return fieldCount; }
    bool IsAnswered() const { return cAMBrcMessageTypes[typeIndex].answered; }

    bool IsResent() const { return resent; }
    void MarkResent() { resent = true; }
    // The callback for its one call (empty once claimed, or when there is none).
    Callback ClaimCallback();

private:
    const AMBrcField& FieldOfKind(uint32_t index, AMBrcFieldKind kind) const;
    void ParseField(const char* text, size_t length);
    void FindTypeIndex();

    bool resent = false;
    bool callbackDone = false;
    uint8_t typeIndex = 0;
    char typeChar = 0;
    uint32_t fieldCount = 0;
    AMBrcField fields[cMaxFields];
    Callback callback;
};
