/*
 * Keeps a set of bits inside its usable count: single-bit calls ignore positions beyond it, and
 * whole-word calls mask them away.
 */
#include "model/records/Bitmap.h"

#include <bit>

#include "runtime/trace/CheckAssertion.h"

uint64_t Bitmap::Mask() const {
    // Shifting a 64-bit value by 64 is undefined, so a full set takes all ones; 8 bits give 256 -
    // 1 = 0xFF.
    return noBits >= cMaxBits ? ~uint64_t{0} : (uint64_t{1} << noBits) - 1;
}

bool Bitmap::IsSet(uint8_t bit) const {
    return bit < noBits && (bits >> bit) & 1;
}

void Bitmap::Set(uint8_t bit) {
    if (bit < noBits)
        bits |= uint64_t{1} << bit;
}

void Bitmap::Reset(uint8_t bit) {
    if (bit < noBits)
        bits &= ~(uint64_t{1} << bit);
}

uint8_t Bitmap::Count() const {
    return static_cast<uint8_t>(std::popcount(bits & Mask()));
}

uint8_t Bitmap::GetFirst() const {
    uint64_t usable = bits & Mask();
    if (!CheckAssertion(usable != 0, "false", __FILE__, __LINE__))
        return 255;
    return static_cast<uint8_t>(std::countr_zero(usable));
}

Bitmap& Bitmap::operator|=(const Bitmap& bitmap) {
    VANTREL_CHECK(noBits == bitmap.noBits);
    bits |= bitmap.bits & Mask();
    return *this;
}

void Bitmap::Assign(uint8_t storedNoBits, uint64_t storedBits) {
    // Must precede the next line, as Mask() reads noBits.
    noBits = storedNoBits < capacity ? storedNoBits : capacity;
    bits = storedBits & Mask();
}
