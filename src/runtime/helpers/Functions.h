#pragma once

// The shared helpers of the whole program: bounded text copies, line reading and skipping in files,
// scaled integers, durations, name capitalisation and the current time and date as text.
// Every helper works on its arguments alone and may be called from any thread.

#include "runtime/helpers/DurationFunctions.h"
#include "runtime/helpers/FileFunctions.h"
#include "runtime/helpers/NumberFunctions.h"
#include "runtime/helpers/TextFunctions.h"
