#pragma once

#include <string>
#include <string_view>

// Texts are kept as the Windows-1252 bytes the files hold; they become UTF-8 only where they meet Qt.
// The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, unassigned in Windows-1252, map to the C1 controls of the
// same number, so every byte survives a round trip.

std::string Windows1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToWindows1252(std::string_view text);

// Classification of one Windows-1252 byte (the accented letters included), independent of any locale.
bool Windows1252IsLetter(char c);
bool Windows1252IsUpper(char c);
bool Windows1252IsLower(char c);
bool Windows1252IsDigit(char c);
// The other case of a letter; other bytes, and letters with no other case in the set, are kept.
char Windows1252ToUpper(char c);
char Windows1252ToLower(char c);
