#pragma once

#include <optional>

#include <QString>

// Every screen operation runs on the user-interface thread; a call from elsewhere fails this check
// (a dump names the source) and the caller goes on.
bool CheckOnVisualThread(const char* source);

// A field's whole text as a number: digits with an optional sign, spaces around allowed; none for
// anything else, an empty text included, or a number past 64 bits.
std::optional<long long> WholeNumber(const QString& text);
