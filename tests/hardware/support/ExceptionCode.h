#pragma once

#include <functional>

#include "runtime/errors/VantrelException.h"

// The message code of the VantrelException the operation raises; 0 when it raises none.
inline int ExceptionCodeOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const VantrelException& exception) {
        return exception.GetType();
    }
    return 0;
}
