/*
 * Converts between a message of fields keyed by UID and the escaped binary frame. Encode lays out
 * the plain frame, computes the CRC over it and escapes last; Decode goes the other way,
 * unescaping first, then checking size and CRC, then reading the fields. The wire carries only a
 * UID and a length for a field, so a table of known fields supplies the data type. Decoding
 * reports failure by returning false with a reason in the caller's text buffer.
 */
#include "hardware/AmbRc3Frame.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// Writes to errorText are bounded by this size, so the caller's buffer must hold at least this
// many characters.
constexpr size_t cTextSize = 200;
// These offsets count bytes of the unescaped frame; in the bytes as sent, an earlier escape shifts
// them.
constexpr size_t cCrcOffset = 4;
constexpr size_t cFlagsOffset = 6;
constexpr size_t cTypeOffset = 8;
constexpr uint16_t cFlagLongLengths = 1;
constexpr uint8_t cEscapeOffset = 0x20;
constexpr uint16_t cWireError = 0xFFFF;

struct KnownField {
    int16_t type;
    int32_t uid;
    uint8_t dataType;
};

// Adding a row is what makes DecodeFields keep a field. No type has more than three UIDs here, so
// a decoded message cannot run out of its cMaxFields places.
constexpr KnownField cKnownFields[] = {
    {EAmbRc3MessageType_Passing, 3, EAmbRc3MessageFieldDataType_DWord},
    {EAmbRc3MessageType_Passing, 4, EAmbRc3MessageFieldDataType_QWord},
    {EAmbRc3MessageType_Passing, 5, EAmbRc3MessageFieldDataType_Word},
    {EAmbRc3MessageType_GetTime, 1, EAmbRc3MessageFieldDataType_QWord},
    {EAmbRc3MessageType_Error, 1, EAmbRc3MessageFieldDataType_Word},
    {EAmbRc3MessageType_Error, 2, EAmbRc3MessageFieldDataType_Text},
};

const KnownField* FindKnownField(int16_t type, int32_t uid) {
    for (const KnownField& known : cKnownFields) {
        if (known.type == type && known.uid == uid) return &known;
    }
    return nullptr;
}

int16_t InternalType(uint16_t wireType) {
    switch (wireType) {
        case EAmbRc3MessageType_Passing:
        case EAmbRc3MessageType_GetTime:
            return static_cast<int16_t>(wireType);
        // The enum's -1 would not equal the unsigned 0xFFFF in the switch, hence a case of its
        // own.
        case cWireError:
            return EAmbRc3MessageType_Error;
        default:
            // An unlisted type is no error: it has no rows in cKnownFields, so its fields are
            // skipped and the message arrives empty.
            return EAmbRc3MessageType_None;
    }
}

// Bytes 0x34 0x12 give 0x1234; a size of 0 gives 0. More than 8 bytes would push the first ones'
// neighbours out at the top.
uint64_t ReadLittleEndian(const uint8_t* bytes, size_t size) {
    uint64_t value = 0;
    for (size_t i = size; i > 0; --i) value = (value << 8) | bytes[i - 1];
    return value;
}

void AppendLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool NeedsEscape(uint8_t byte) {
    return byte == cAmbRc3EscapeMarker || byte == cAmbRc3StartMarker || byte == cAmbRc3EndMarker;
}

std::vector<uint8_t> Escape(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> escaped;
    escaped.reserve(frame.size() * 2);
    for (size_t i = 0; i < frame.size(); ++i) {
        // The outer markers stay raw so that a receiver can find the frame's edges. An inner 0x8E
        // is sent as 0x8D 0xAE.
        bool inner = i > 0 && i + 1 < frame.size();
        if (inner && NeedsEscape(frame[i])) {
            escaped.push_back(cAmbRc3EscapeMarker);
            escaped.push_back(static_cast<uint8_t>(frame[i] + cEscapeOffset));
        } else {
            escaped.push_back(frame[i]);
        }
    }
    return escaped;
}

// The CRC's table (polynomial 0x1021) and its step over one byte.
constexpr std::array<uint16_t, 256> cCrcTable = [] {
    std::array<uint16_t, 256> entries{};
    for (unsigned i = 0; i < entries.size(); ++i) {
        unsigned entry = i << 8;
        // Bits pushed above the low sixteen stay in entry, but the test looks at bit 15 alone and
        // the cast below drops them.
        for (int bit = 0; bit < 8; ++bit) entry = (entry & 0x8000) ? ((entry << 1) ^ 0x1021) : (entry << 1);
        entries[i] = static_cast<uint16_t>(entry);
    }
    return entries;
}();

// From 0xFFFF, byte 0x8E gives 0x1EF0 ^ 0xFF00 ^ 0x8E = 0xE17E. XORing the byte into the table
// index instead would give other checksums.
uint16_t CrcStep(uint16_t crc, uint8_t byte) {
    return static_cast<uint16_t>(cCrcTable[crc >> 8] ^ static_cast<uint16_t>(crc << 8) ^ byte);
}

// Everything after the start marker is unescaped, the end marker too: an escape byte just before it
// swallows it, and the frame then has no end marker. False for an escaped byte below 0x20. The frame
// is never longer than the bytes; the runs between escapes are copied whole.
bool Unescape(const uint8_t* bytes, size_t length, uint8_t* frame, size_t& size, char* errorText) {
    frame[0] = bytes[0];
    size = 1;
    size_t i = 1;
    while (i < length) {
        const void* found = std::memchr(bytes + i, cAmbRc3EscapeMarker, length - i);
        // The run is 0 when one escape pair directly follows another.
        const size_t run = (found ? static_cast<const uint8_t*>(found) : bytes + length) - (bytes + i);
        std::memcpy(frame + size, bytes + i, run);
        size += run;
        i += run;
        if (i + 1 >= length) {
            // No escape left, or one as the last byte, which stands for itself.
            if (i < length) frame[size++] = bytes[i++];
            break;
        }
        // 0x8D 0xAE gives back 0x8E, while 0x8D before the end marker 0x8F gives 0x6F. Values
        // other than the three markers are accepted too.
        uint8_t escaped = bytes[i + 1];
        if (escaped < cEscapeOffset) {
            snprintf(errorText, cTextSize, "Invalid escaped character %c", escaped);
            return false;
        }
        frame[size++] = static_cast<uint8_t>(escaped - cEscapeOffset);
        i += 2;
    }
    return true;
}

// The CRC of an unescaped frame, its own CRC bytes counted as 0.
uint16_t FrameCrc(const uint8_t* frame, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < cCrcOffset; ++i) crc = CrcStep(crc, frame[i]);
    // The two zero steps cannot be left out, as a zero byte still changes the CRC. Feeding zeros
    // leaves the received CRC in the frame for Decode to read.
    crc = CrcStep(CrcStep(crc, 0), 0);
    for (size_t i = cCrcOffset + 2; i < size; ++i) crc = CrcStep(crc, frame[i]);
    return crc;
}

void FieldError(char* errorText, int type, int uid, int dataType, uint64_t size) {
    // The size is capped because %i takes an int: a four-byte length of 0xFFFFFFFF prints as
    // 2147483647.
    snprintf(errorText, cTextSize, "Invalid AMBrc3 field. Message Type %i. Field UID %i. Data Type %i. Data Size %i",
             type, uid, dataType, static_cast<int>(std::min<uint64_t>(size, INT_MAX)));
}

}  // namespace

// The caller zeroes the CRC bytes first, as Encode does; FrameCrc gives the same result without
// changing the frame.
uint16_t AmbRc3Crc(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) crc = CrcStep(crc, bytes[i]);
    return crc;
}

// For number types only: text stays null here, and Data would dereference it for the text type.
CAmbRc3MessageField::CAmbRc3MessageField(int32_t uid, uint8_t dataType, uint64_t value)
    : uid(uid), dataType(dataType), value(value) {}

CAmbRc3MessageField::CAmbRc3MessageField(int32_t uid, std::string text)
    : uid(uid), dataType(EAmbRc3MessageFieldDataType_Text), text(std::make_shared<const std::string>(std::move(text))) {}

size_t CAmbRc3MessageField::DataSize(uint8_t dataType) {
    static constexpr size_t cSizes[] = {0, 1, 1, 2, 4, 8, 2, 4};
    // The text type lies past the table and so gives 0, as do type 0 and unknown types.
    return dataType < std::size(cSizes) ? cSizes[dataType] : 0;
}

std::vector<uint8_t> CAmbRc3MessageField::Data() const {
    if (dataType == EAmbRc3MessageFieldDataType_Text) return {text->begin(), text->end()};
    std::vector<uint8_t> data;
    AppendLittleEndian(data, value, DataSize(dataType));
    return data;
}

CAmbRc3Message::CAmbRc3Message(const CAmbRc3Message& other) : type(other.type), fieldCount(other.fieldCount) {
    std::copy_n(other.fields.begin(), fieldCount, fields.begin());
}

// Places beyond the new fieldCount keep their old contents, texts included, until they are
// overwritten or destroyed.
CAmbRc3Message& CAmbRc3Message::operator=(const CAmbRc3Message& other) {
    type = other.type;
    fieldCount = other.fieldCount;
    std::copy_n(other.fields.begin(), fieldCount, fields.begin());
    return *this;
}

bool CAmbRc3Message::SetField(CAmbRc3MessageField field) {
    auto end = fields.begin() + fieldCount;
    // A decoder sends its fields in increasing UID order: each goes last.
    if (fieldCount > 0 && fieldCount < cMaxFields && fields[fieldCount - 1].GetUid() < field.GetUid()) {
        *end = std::move(field);
        ++fieldCount;
        return true;
    }
    // Finds either the field to replace or the place to insert. The first field of an empty
    // message comes this way too.
    auto at = std::find_if(fields.begin(), end, [&](const auto& held) { return held.GetUid() >= field.GetUid(); });
    if (at == end || at->GetUid() != field.GetUid()) {
        // Checked only for a new UID, so replacing still works in a full message.
        if (!VANTREL_CHECK(fieldCount < cMaxFields)) return false;
        // Shifts from the back to open a gap: with UIDs 3 and 5 held, adding 4 moves 5 to the
        // third place and leaves the second free.
        std::move_backward(at, end, end + 1);
        ++fieldCount;
    }
    *at = std::move(field);
    return true;
}

const CAmbRc3MessageField* CAmbRc3Message::FindField(int32_t uid) const {
    // The search must stop at fieldCount, since later places may hold uninitialised UIDs. The
    // pointer returned refers into this message.
    for (size_t i = 0; i < fieldCount; ++i) {
        if (fields[i].GetUid() == uid) return &fields[i];
    }
    return nullptr;
}

// On failure value is left untouched, so callers must test the result before using it.
bool CAmbRc3Message::GetNumber(int32_t uid, uint8_t dataType, uint64_t& value) const {
    const CAmbRc3MessageField* found = FindField(uid);
    if (found == nullptr || found->GetDataType() != dataType) return false;
    value = found->GetValue();
    return true;
}

bool CAmbRc3Message::GetWord(int32_t uid, uint16_t& value) const {
    uint64_t number;
    if (!GetNumber(uid, EAmbRc3MessageFieldDataType_Word, number)) return false;
    value = static_cast<uint16_t>(number);
    return true;
}

bool CAmbRc3Message::GetDWord(int32_t uid, uint32_t& value) const {
    uint64_t number;
    if (!GetNumber(uid, EAmbRc3MessageFieldDataType_DWord, number)) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool CAmbRc3Message::GetQWord(int32_t uid, uint64_t& value) const {
    return GetNumber(uid, EAmbRc3MessageFieldDataType_QWord, value);
}

bool CAmbRc3Message::Encode(bool asRequest, size_t maximum, uint8_t* buffer, size_t& length) const {
    // Zero flags announce one-byte field lengths, and the CRC bytes start at 0 as the checksum
    // requires.
    std::vector<uint8_t> frame{cAmbRc3StartMarker, 0x02, 0, 0, 0, 0, 0, 0};
    AppendLittleEndian(frame, static_cast<uint16_t>(type), 2);
    for (size_t i = 0; i < fieldCount; ++i) {
        const CAmbRc3MessageField& field = fields[i];
        frame.push_back(static_cast<uint8_t>(field.GetUid()));
        if (asRequest) {
            // A request for field 1 of type 36 is 13 bytes before escaping: 10 of header, UID,
            // length 0 and the end marker.
            frame.push_back(0);
            continue;
        }
        std::vector<uint8_t> data = field.Data();
        size_t dataLen = data.size();
        if (!VANTREL_CHECK(dataLen < 256)) return false;
        frame.push_back(static_cast<uint8_t>(dataLen));
        frame.insert(frame.end(), data.begin(), data.end());
    }
    // Appended before the CRC is taken, because the checksum covers the end marker too.
    frame.push_back(cAmbRc3EndMarker);
    uint16_t crc = AmbRc3Crc(frame.data(), frame.size());
    frame[cCrcOffset] = static_cast<uint8_t>(crc);
    frame[cCrcOffset + 1] = static_cast<uint8_t>(crc >> 8);

    // Escaping follows the CRC so that checksum bytes equal to a marker are escaped as well. It
    // can nearly double the size, so maximum is compared with the escaped length.
    std::vector<uint8_t> escaped = Escape(frame);
    if (!CheckAssertion(escaped.size() <= maximum, "rByteCnt <= byteCntMax", __FILE__, __LINE__)) return false;
    std::copy(escaped.begin(), escaped.end(), buffer);
    length = escaped.size();
    return true;
}

bool CAmbRc3Message::Decode(const uint8_t* bytes, size_t length, char* errorText) {
    // Cleared first, so a frame refused before its fields are read leaves type 0 and no fields,
    // not the previous message.
    type = EAmbRc3MessageType_None;
    fieldCount = 0;
    if (!CheckAssertion(bytes != nullptr, "aDataByte != NULL", __FILE__, __LINE__) ||
        !CheckAssertion(length <= cIoPortBufferSize, "dataByteCnt <= cIoPortBufferSize", __FILE__, __LINE__)) {
        SafeStrCopy(errorText, "AMBrc3 message is too long", cTextSize);
        return false;
    }
    // Left unfilled; only the first size bytes are ever valid. The length check above makes it big
    // enough, as unescaping never lengthens a frame.
    std::array<uint8_t, cIoPortBufferSize> frame;
    size_t size = 0;
    // Input of header size or less skips unescaping and leaves size 0 for the next test. Longer
    // input can still shrink: 11 bytes with one escape pair become 10 and are refused.
    if (length > cHeaderSize && !Unescape(bytes, length, frame.data(), size, errorText)) return false;
    if (size <= cHeaderSize) {
        SafeStrCopy(errorText, "AMBrc3 message is too small", cTextSize);
        return false;
    }
    const uint16_t calculated = FrameCrc(frame.data(), size);
    auto received = static_cast<uint16_t>(ReadLittleEndian(&frame[cCrcOffset], 2));
    auto flags = static_cast<uint16_t>(ReadLittleEndian(&frame[cFlagsOffset], 2));
    auto wireType = static_cast<uint16_t>(ReadLittleEndian(&frame[cTypeOffset], 2));
    if (received != calculated) {
        snprintf(errorText, cTextSize, "Incorrect CRC. Received %hu. Calculated %hu", received, calculated);
        return false;
    }
    type = InternalType(wireType);
    return DecodeFields(frame.data(), size, (flags & cFlagLongLengths) != 0, frame[size - 1] == cAmbRc3EndMarker,
                        errorText);
}

bool CAmbRc3Message::DecodeFields(const uint8_t* frame, size_t size, bool flaggedLongLengths, bool hasEndMarker,
                                  char* errorText) {
    // The flag applies to the whole frame: each field's length then takes four bytes.
    const size_t lengthSize = flaggedLongLengths ? 4 : 1;
    // Every field's data must lie before the end marker; a frame whose end marker was swallowed by an
    // escape has none, and its fields are refused.
    const size_t end = hasEndMarker ? size - 1 : size;
    int lastUid = 0;
    uint8_t lastDataType = 0;
    uint64_t lastSize = 0;
    size_t offset = cHeaderSize;
    // A remainder too short for a UID and a length ends the loop without an error of its own.
    while (offset + 1 + lengthSize <= end) {
        lastUid = frame[offset];
        lastSize = ReadLittleEndian(&frame[offset + 1], lengthSize);
        offset += 1 + lengthSize;
        const KnownField* known = FindKnownField(type, lastUid);
        lastDataType = known != nullptr ? known->dataType : 0;
        // Compared with the space left, not by adding to offset; the loop condition keeps offset
        // at or below end, so the subtraction cannot wrap.
        if (lastSize > end - offset) {
            FieldError(errorText, type, lastUid, lastDataType, lastSize);
            return false;
        }
        if (known != nullptr) {
            const uint8_t* data = &frame[offset];
            if (known->dataType == EAmbRc3MessageFieldDataType_Text && lastSize > 0) {
                SetField(CAmbRc3MessageField(lastUid, std::string(data, data + lastSize)));
            } else if (known->dataType != EAmbRc3MessageFieldDataType_Text &&
                       lastSize == CAmbRc3MessageField::DataSize(known->dataType)) {
                SetField(CAmbRc3MessageField(lastUid, known->dataType, ReadLittleEndian(data, lastSize)));
            } else {
                // One known field of the wrong size refuses the whole frame, an empty text
                // included. A request from Encode that names a known field is therefore refused
                // here.
                FieldError(errorText, type, lastUid, lastDataType, lastSize);
                return false;
            }
        }
        // Unknown fields are passed over by their length alone.
        offset += lastSize;
    }
    // Tested after the loop so that the message can name the last field read, or zeros if there
    // was none. Fields stored before a failure stay in the message, so the caller must go by the
    // return value.
    if (!hasEndMarker) {
        FieldError(errorText, type, lastUid, lastDataType, lastSize);
        return false;
    }
    return true;
}
