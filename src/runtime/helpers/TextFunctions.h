#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Copies a terminated text; when it does not fit in size bytes with its terminator, copies size - 1
// characters and terminates. Size 0 means no limit. A null destination or source does nothing.
void SafeStrCopy(char* destination, const char* source, size_t size);

// The name with its words capitalised: "john smith" -> "John Smith", "x-ray" -> "X-Ray"; words that
// are all capitals or already begin with a capital and a small letter stay. The text is Windows-1252
// and kept whole, however many words it has.
std::string CapitaliseWords(std::string_view text);

// "0x%02X " for each byte while the item and a terminator still fit in size; always terminated
// (when size is above 0). Writes from the start of the buffer.
void HexDump(const uint8_t* bytes, size_t count, char* buffer, size_t size);

// The current local time as "h:mm AM/PM" ("3:07 PM") and date as "dd MMM yyyy" ("05 Mar 2026"),
// in these English forms whatever the user's locale.
void CurrentTimeText(char* buffer, size_t size);
void CurrentDateText(char* buffer, size_t size);
