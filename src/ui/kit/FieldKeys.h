#pragma once

#include <cstdint>

class QLineEdit;

// Keys that IsNumericKey refuses never reach the field.
void SetNumericKeys(QLineEdit* field);
// A time field takes those keys and the decimal point.
void SetTimeKeys(QLineEdit* field);
// The field holds digits only: a key or a paste that would put anything else there is refused whole.
void SetDigitsOnly(QLineEdit* field);

// Enter in the field runs its exit handler, as leaving it does.
void SetEnterRunsExit(QLineEdit* field);

// A typed number held whole in 32 bits, so that a range check sees it unnarrowed: larger numbers
// become the nearest 32-bit limit (still out of every field's range).
int32_t Clamped32(long long value);
