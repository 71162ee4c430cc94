#include "support/ExceptionText.h"

#include "runtime/VantrelException.h"

std::string TextOf(const VantrelException& e)
{
    char text[VantrelException::cTextSize];
    e.GetText(text);
    return text;
}
