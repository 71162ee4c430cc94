#pragma once

#include <string>

class VantrelException;

// The exception's message text.
std::string TextOf(const VantrelException& e);
