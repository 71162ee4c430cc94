/*
 * Both conversions pass through UTF-8, the encoding Qt uses for a std::string.
 */
#include "platform/qt/QtText.h"

#include "runtime/helpers/Windows1252.h"

QString QText(std::string_view modelText) { return QString::fromStdString(Windows1252ToUtf8(modelText)); }

std::string ModelText(const QString& text) { return Utf8ToWindows1252(text.toStdString()); }
