#pragma once

// Names the calling thread for debuggers and ps; the system keeps the first 15 characters.
void SetCurrentThreadName(const char* name);
