/*
 * Reads the text here, so callers manage with a forward declaration of VantrelException.
 */
#include "support/ExceptionText.h"

#include "runtime/errors/VantrelException.h"

std::string TextOf(const VantrelException& e)
{
    return e.GetText();
}
