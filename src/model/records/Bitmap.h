#pragma once

#include <cstdint>

// A fixed-size set of up to 64 bits that knows how many of them are usable.
class Bitmap {
public:
    static constexpr uint8_t cMaxBits = 64;

    // The base variant holds 8 bits; ClassSet and PrintFieldSet hold more.
    Bitmap() : Bitmap(8) {}

    void Clear() { bits = 0; }
    // Bits at or above the bit count are never set.
    bool IsSet(uint8_t bit) const;
    void Set(uint8_t bit);
    void Reset(uint8_t bit);
    uint8_t Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // The lowest set bit; an empty set fails an assertion and gives 255.
    uint8_t GetFirst() const;
    // Asserts that both sets have the same bit count, then adds the other's bits.
    Bitmap& operator|=(const Bitmap& other);
    bool operator==(const Bitmap& other) const = default;

    uint8_t GetNoBits() const { return noBits; }
    uint64_t GetBits() const { return bits; }
    // Takes a stored image (bit count and bits, as files hold it); a count above what this set
    // can hold is clamped to its own, and bits beyond the count are dropped.
    void Assign(uint8_t storedNoBits, uint64_t storedBits);

protected:
    explicit Bitmap(uint8_t noBits) : noBits(noBits), capacity(noBits) {}

private:
    uint64_t Mask() const;

    uint8_t noBits;
    uint8_t capacity;
    uint64_t bits = 0;
};

// The classes of a class group or of a driver filter (only classes 0..11 are used).
class ClassSet : public Bitmap {
public:
    ClassSet() : Bitmap(32) {}
};

// A set of print-field ids.
class PrintFieldSet : public Bitmap {
public:
    PrintFieldSet() : Bitmap(64) {}
};
