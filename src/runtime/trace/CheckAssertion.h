#pragma once

#include <string>

// Writes one dump file; at most 20 in a run, and none from a thread that is already writing one.
void WriteDebugDump(const char* sourcePath, int line, const char* expressionText, const char* extraText,
                    bool withStackTrace);

// A check that never stops the program: when the condition is false it writes a diagnostic dump
// (with a stack trace) beside the program. Returns the condition. Inline: the locks and the decoders
// check on every call, and a check that holds costs a test.
inline bool CheckAssertion(bool condition, const char* expressionText, const char* sourcePath, int line,
                           const char* extraText = "")
{
    if (!condition) [[unlikely]]
        WriteDebugDump(sourcePath, line, expressionText, extraText, true);
    return condition;
}

#define VANTREL_CHECK(cond) CheckAssertion((cond), #cond, __FILE__, __LINE__, "")

// The next dump's path: "<app dir>dump.<yyyyMMdd>.<HHmmss>.<n>.dmp", n the first free of 0 to 4, else 4.
std::string MakeDumpFileName();

// How many dumps this run has written.
int DumpsWritten();
// Sets that count: a test that writes dumps starts it where it needs and puts it back after.
void SetDumpsWritten(int count);

constexpr int cMaxDumpsPerRun = 20;
