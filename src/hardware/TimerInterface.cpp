/*
 * Holds what the decoder protocols share: copies of the start and end markers and the search for
 * them in received bytes. A protocol supplies the markers on construction, and the caller then
 * finds a start and, from there, an end to cut out one message.
 */
#include "hardware/TimerInterface.h"

#include <cstring>

#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// A marker is never found across the end of the data: an unfinished message stays unfound.
const uint8_t* FindMarker(const uint8_t* data, size_t length, const char* marker) {
    size_t markerLength = std::strlen(marker);
    // Adding on the left avoids an unsigned wrap: with 1 byte of data and a 2-byte marker, 0 + 2
    // <= 1 fails at once, where length - markerLength would be huge.
    for (size_t position = 0; position + markerLength <= length; ++position) {
        if (std::memcmp(data + position, marker, markerLength) == 0) return data + position;
    }
    return nullptr;
}

void CopyMarker(char* destination, const char* marker, const char* expressionText) {
    // A null marker becomes an empty text after the failed check, so that the searches have a
    // terminated string to measure.
    if (!CheckAssertion(marker != nullptr, expressionText, __FILE__, __LINE__)) marker = "";
    SafeStrCopy(destination, marker, TimerInterface::cMarkerSize);
}

}  // namespace

int TimerHit::GetDigitSlot() const {
    // Transponder 1234567 gives digit 7 and slot 6; 1234560 gives digit 0 and slot 9.
    int digit = static_cast<int>(transponder % 10);
    return digit == 0 ? 9 : digit - 1;
}

TimerInterface::TimerInterface(IOPort* port, const char* startMarker, const char* endMarker,
                               uint16_t maxMessageLength)
    : m_pPort(port), maxMessageLength(maxMessageLength) {
    CopyMarker(this->startMarker, startMarker, "startString != NULL");
    CopyMarker(this->endMarker, endMarker, "endString != NULL");
}

bool TimerInterface::Initialise() { return true; }

const uint8_t* TimerInterface::FindStart(const uint8_t* data, size_t length) const {
    if (!CheckAssertion(data != nullptr, "aDataByte != NULL", __FILE__, __LINE__)) return nullptr;
    return FindMarker(data, length, startMarker);
}

const uint8_t* TimerInterface::FindEnd(const uint8_t* data, size_t length) const {
    if (!CheckAssertion(data != nullptr, "aDataByte != NULL", __FILE__, __LINE__)) return nullptr;
    return FindMarker(data, length, endMarker);
}
