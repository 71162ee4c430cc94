#pragma once

#include <string>
#include <string_view>

#include <QString>

// The model keeps Windows-1252 bytes; Qt takes and gives Unicode. These convert at that boundary.
QString QText(std::string_view modelText);
std::string ModelText(const QString& text);
