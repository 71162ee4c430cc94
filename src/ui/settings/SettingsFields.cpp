/*
 * Builds the functions that show a setting as text and store typed text back into it. Each one
 * captures member pointers or a field's description and goes to gSettings only when it runs, so it
 * works on the values of that moment. Whole numbers pass through TypedWhole and label sizes
 * through TypedTenths, which check the range before anything is narrowed or stored.
 */
#include "ui/settings/SettingsFields.h"

#include <limits>
#include <optional>

#include <QRegularExpression>

#include "model/settings/Settings.h"
#include "output/reports/CellTexts.h"
#include "platform/qt/QtText.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "ui/kit/VisualCheck.h"

namespace {

// Tells text that is no number, such as "12a", from a number that is merely too large, since
// callers ignore or zero the first and refuse the second.
bool IsWholeNumber(const QString& typed)
{
    static const QRegularExpression digits("^\\s*[-+]?\\d+\\s*$");
    return digits.match(typed).hasMatch();
}

// The typed whole number within min..max; none for text that is not a number.
std::optional<long long> TypedWhole(const QString& typed, long long min, long long max, const char* what)
{
    if (!IsWholeNumber(typed))
        return std::nullopt;
    const std::optional<long long> number = WholeNumber(typed);
    // The text is known to be digits by now, so a missing value is refused like one out of range
    // and not passed on as "no number".
    if (!number || *number < min || *number > max)
        throw InvalidValueException(what, ModelText(typed.trimmed()).c_str());
    return number;
}

// The range comes from the setter's own parameter type. For uint8_t it is 0 to 255, so 300 is
// refused where a plain cast would store 44.
template <class T>
FieldStore StoreWhole(void (Settings::*set)(T), const char* what)
{
    // Only the pointer to the name is captured, so it must outlive the function; the callers pass
    // literals.
    return [set, what](const QString& typed) {
        const long long number =
            TypedWhole(typed, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), what).value_or(0);
        (gSettings.*set)(static_cast<T>(number));
    };
}

template <class T>
FieldShown ShownWhole(T (Settings::*get)() const)
{
    return [get] { return QString::number((gSettings.*get)()); };
}

QString Tenths(uint16_t tenths)
{
    char text[32];
    FormatFixed(text, sizeof text, tenths, 1, 1);
    return text;
}

// Tenths of a millimetre typed as millimetres with one decimal, refused past 16 bits.
uint16_t TypedTenths(const QString& typed, const char* what)
{
    const std::string text = ModelText(typed.trimmed());
    int32_t tenths = -1;
    try {
        tenths = ParseFixed(text.c_str(), 1);
    } catch (const InvalidValueException&) {
        // Raised again with the field's name, so the message says which size was refused.
        throw InvalidValueException(what, text.c_str());
    }
    // The largest size is 65535 tenths, or 6553.5 mm. The refusal names whole millimetres: 70000
    // tenths are reported as 7000.
    if (tenths < 0 || tenths > UINT16_MAX)
        throw InvalidValueException(what, tenths / 10);
    return static_cast<uint16_t>(tenths);
}

struct LabelSize {
    const char* what;
    uint16_t (LabelPreset::*get)() const;
    void (LabelPreset::*set)(uint16_t);
};

// Indexed directly by LabelField, so the rows must stay in the order of the enum from width to row
// gap. Columns and rows have no entry and must be handled before the table is read.
const LabelSize cLabelSizes[] = {
    {"label width", &LabelPreset::GetWidth, &LabelPreset::SetWidth},
    {"label height", &LabelPreset::GetHeight, &LabelPreset::SetHeight},
    {"label left margin", &LabelPreset::GetLeftMargin, &LabelPreset::SetLeftMargin},
    {"label top margin", &LabelPreset::GetTopMargin, &LabelPreset::SetTopMargin},
    {"gap between columns", &LabelPreset::GetColumnGap, &LabelPreset::SetColumnGap},
    {"gap between rows", &LabelPreset::GetRowGap, &LabelPreset::SetRowGap},
};

// Looked up at each call, so a function made earlier follows a later change of preset.
LabelPreset& CurrentPreset() { return gSettings.GetLabelPreset(gSettings.GetLabelPresetIndex()); }

}  // namespace

FieldShown ShownCopies(uint8_t (Settings::*get)() const) { return ShownWhole(get); }

FieldStore StoreCopies(void (Settings::*set)(uint8_t)) { return StoreWhole(set, "number of copies"); }

FieldShown ShownLapTimes() { return ShownWhole(&Settings::GetPrintNoLapTimes); }

FieldStore StoreLapTimes() { return StoreWhole(&Settings::SetPrintNoLapTimes, "number of laptimes to print"); }

FieldShown ShownMargin(int32_t (Settings::*get)() const) { return ShownWhole(get); }

FieldStore StoreMargin(void (Settings::*set)(int32_t)) { return StoreWhole(set, "printer margin"); }

FieldShown ShownLabelField(LabelField field)
{
    if (field == LabelField_Columns)
        return [] { return QString::number(CurrentPreset().GetColumns()); };
    if (field == LabelField_Rows)
        return [] { return QString::number(CurrentPreset().GetRows()); };
    // The table row is copied into the function, while the preset is fetched when it runs.
    return [size = cLabelSizes[field]] { return Tenths((CurrentPreset().*size.get)()); };
}

FieldStore StoreLabelField(LabelField field)
{
    if (field == LabelField_Columns || field == LabelField_Rows) {
        const bool columns = field == LabelField_Columns;
        return [columns](const QString& typed) {
            const std::optional<long long> count =
                TypedWhole(typed, 0, UINT8_MAX, columns ? "number of columns" : "number of rows");
            if (!count)
                return;
            const auto narrowed = static_cast<uint8_t>(*count);
            columns ? CurrentPreset().SetColumns(narrowed) : CurrentPreset().SetRows(narrowed);
        };
    }
    return [size = cLabelSizes[field]](const QString& typed) {
        (CurrentPreset().*size.set)(TypedTenths(typed, size.what));
    };
}

FieldShown ShownStaggerGap()
{
    return [] { return QText(HundredthsText(gSettings.GetStaggeredStartGap())) + 's'; };
}

FieldStore StoreStaggerGap()
{
    return [](const QString& typed) {
        const std::string text = ModelText(typed);
        // "1.25s" is stored as "1.25". Without an "s", find gives npos and substr keeps the whole
        // text.
        gSettings.SetStaggeredStartGap(text.substr(0, text.find('s')).c_str());
    };
}
