#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The AMBrc3 decoder's binary frame: 0x8E, 0x02, two bytes 0, the CRC-16, two bytes of flags, the
// message type, the fields (UID, data length, data) and 0x8F, little-endian, with every byte between
// the first and the last that is 0x8D, 0x8E or 0x8F sent as 0x8D and (value + 0x20).
constexpr uint8_t cAmbRc3StartMarker = 0x8E;
constexpr uint8_t cAmbRc3EndMarker = 0x8F;
constexpr uint8_t cAmbRc3EscapeMarker = 0x8D;
constexpr size_t cIoPortBufferSize = 512;  // the longest frame, as sent

// Message types as CAmbRc3Message::GetType gives them; a type not listed is 0.
enum EAmbRc3MessageType : int16_t {
    EAmbRc3MessageType_None = 0,
    EAmbRc3MessageType_Passing = 1,
    EAmbRc3MessageType_GetTime = 36,
    EAmbRc3MessageType_Error = -1,  // 0xFFFF on the wire
};

// Field data types; 1 and 2 are one byte, 6 two and 7 four bytes; 8 is a text of any length above 0.
enum EAmbRc3MessageFieldDataType : uint8_t {
    EAmbRc3MessageFieldDataType_Word = 3,
    EAmbRc3MessageFieldDataType_DWord = 4,
    EAmbRc3MessageFieldDataType_QWord = 5,
    EAmbRc3MessageFieldDataType_Text = 8,
};

// The frame's CRC-16 (table of the polynomial 0x1021, start 0xFFFF, each byte XORed in after the
// table step), over the unescaped frame with its CRC bytes set to 0.
uint16_t AmbRc3Crc(const uint8_t* bytes, size_t count);

// One field of a message: a number of its data type's size, or a text. Made empty it holds nothing
// to read: a message keeps room for its fields that only its field count makes them.
class CAmbRc3MessageField {
public:
    CAmbRc3MessageField() = default;
    CAmbRc3MessageField(int32_t uid, uint8_t dataType, uint64_t value);
    CAmbRc3MessageField(int32_t uid, std::string text);

    int32_t GetUid() const { return uid; }
    uint8_t GetDataType() const { return dataType; }
    uint64_t GetValue() const { return value; }
    // The data as the frame carries it, little-endian.
    std::vector<uint8_t> Data() const;

    // The data size of a number type (1 to 7), else 0.
    static size_t DataSize(uint8_t dataType);

private:
    int32_t uid;
    uint8_t dataType;
    uint64_t value;
    // Shared and never changed, so that a field without a text (nearly every one) costs next to
    // nothing to make, move or end.
    std::shared_ptr<const std::string> text;
};

// One message: its type and its fields by UID, so that they are written in increasing UID order. The
// fields are held in the message itself: a frame is decoded without a heap allocation.
class CAmbRc3Message {
public:
    static constexpr size_t cHeaderSize = 10;
    static constexpr size_t cMaxFields = 8;

    explicit CAmbRc3Message(int16_t type = EAmbRc3MessageType_None) : type(type) {}
    // Only the fields it holds are copied; the room after them was never filled.
    CAmbRc3Message(const CAmbRc3Message& other);
    CAmbRc3Message& operator=(const CAmbRc3Message& other);

    int16_t GetType() const { return type; }
    // Adds the field, replacing one of the same UID; false (after a failed check) when cMaxFields
    // others are there.
    bool SetField(CAmbRc3MessageField field);
    // False when the field is missing or of another data type.
    bool GetWord(int32_t uid, uint16_t& value) const;
    bool GetDWord(int32_t uid, uint32_t& value) const;
    bool GetQWord(int32_t uid, uint64_t& value) const;

    // The escaped frame into buffer; as a request every field goes with length 0 and no data (the
    // decoder is asked for it). False (after a failed check) when it does not fit in maximum bytes.
    bool Encode(bool asRequest, size_t maximum, uint8_t* buffer, size_t& length) const;
    // Reads one escaped frame, markers included. Fields the message type does not know are skipped;
    // on failure writes the reason into errorText (200 characters) and returns false.
    bool Decode(const uint8_t* bytes, size_t length, char* errorText);

private:
    const CAmbRc3MessageField* FindField(int32_t uid) const;
    bool GetNumber(int32_t uid, uint8_t dataType, uint64_t& value) const;
    bool DecodeFields(const uint8_t* frame, size_t size, bool flaggedLongLengths, bool hasEndMarker,
                      char* errorText);

    int16_t type;
    // Room for the fields, not filled when the message is made: a frame is decoded into it at once.
    std::array<CAmbRc3MessageField, cMaxFields> fields;  // the first fieldCount, in increasing UID order
    size_t fieldCount = 0;
};
