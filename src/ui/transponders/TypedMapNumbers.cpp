/*
 * Turns typed text into settings values, checking the range in a wide integer before narrowing.
 */
#include "ui/transponders/TypedMapNumbers.h"

#include "model/settings/Settings.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "ui/kit/VisualCheck.h"

namespace {

constexpr long long cMaxCar = 100;

// The text within the message's 50 characters.
std::string Shown(const QString& text) { return ModelText(text.trimmed().left(50)); }

}

uint8_t TypedCarIndex(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Settings::cNoCar;
    // Text that is no whole number becomes 0 and so fails the same range test as a typed 0.
    const long long car = WholeNumber(text).value_or(0);
    if (car < 1 || car > cMaxCar)
        throw InvalidValueException("car number", Shown(text).c_str());
    // "1" gives 0 and "100" gives 99. Without the test above, 257 would wrap to index 0.
    return static_cast<uint8_t>(car - 1);
}

uint32_t TypedHandoutTransponder(const QString& text)
{
    const long long transponder = WholeNumber(text).value_or(0);
    if (transponder < 1 || transponder > UINT32_MAX)
        throw InvalidValueException("transponder number", Shown(text).c_str());
    return static_cast<uint32_t>(transponder);
}
