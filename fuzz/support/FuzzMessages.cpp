/*
 * Splits a byte stream into messages and passes them to a protocol, looking at every hit and error
 * text that comes back. The position moves past each end marker, whether or not the message was
 * handed over.
 */
#include "support/FuzzMessages.h"

#include <cstring>

#include "support/FuzzFiles.h"

void FeedMessages(TimerInterface& protocol, const uint8_t* data, size_t size)
{
    const HitCallback hit = [](uint8_t, uint32_t, uint32_t, TransponderStatus status) {
        if (status.signalStrength > 100)
            Broken("a signal strength above 100 %");
    };
    const size_t endLength = strlen(protocol.GetEndMarker());
    const uint8_t* at = data;
    const uint8_t* stop = data + size;
    while (const uint8_t* start = protocol.FindStart(at, static_cast<size_t>(stop - at))) {
        const uint8_t* end = protocol.FindEnd(start, static_cast<size_t>(stop - start));
        // A message without its end is dropped with the rest of the input.
        if (!end)
            break;
        const uint8_t* after = end + endLength;
        size_t length = static_cast<size_t>(after - start);
        char errorText[TimerInterface::cErrorTextSize] = {};
        // The length counts both markers; longer messages are skipped, not shortened.
        if (length <= protocol.GetMaxMessageLength())
            protocol.HandleMessage(start, static_cast<uint16_t>(length), hit, errorText);
        if (memchr(errorText, 0, sizeof errorText) == nullptr)
            Broken("an unterminated error text");
        at = after;
    }
}
