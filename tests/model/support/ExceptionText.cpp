#include "support/ExceptionText.h"

#include "runtime/errors/VantrelException.h"

std::string TextOf(const VantrelException& e)
{
    char text[VantrelException::cTextSize];
    e.GetText(text);
    return text;
}
