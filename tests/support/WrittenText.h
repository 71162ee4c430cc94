#pragma once

#include <cstdio>
#include <functional>
#include <string>

// What write puts into a FILE*, as text (for dump sections and the like).
std::string WrittenText(const std::function<void(FILE*)>& write);
