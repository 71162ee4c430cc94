/*
 * Builds a display font from its parts, copying the face name into the struct's own buffer.
 */
#include "output/fields/FontSpec.h"

#include "runtime/helpers/TextFunctions.h"

FontSpec::FontSpec() = default;

FontSpec::FontSpec(int32_t size, const char* face, uint32_t colour, bool bold, bool italic)
    : size(size), colour(colour), bold(bold ? 1 : 0), italic(italic ? 1 : 0) {
    SafeStrCopy(this->face, face, cFaceSize);
}
