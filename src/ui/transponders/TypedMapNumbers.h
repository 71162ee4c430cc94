#pragma once

#include <cstdint>

#include <QString>

// The numbers typed into the transponder maps, tested whole before they are narrowed to the
// settings' fields.

// A car number 1 to 100 as its car index; empty is no car (255). Anything else raises
// InvalidValueException.
uint8_t TypedCarIndex(const QString& text);

// A hand-out transponder, 1 to 4294967295 (0 marks a free entry); anything else raises
// InvalidValueException.
uint32_t TypedHandoutTransponder(const QString& text);
