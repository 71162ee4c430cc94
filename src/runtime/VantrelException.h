#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

// The base of every error the program raises: a message code into one fixed table of texts.
class VantrelException {
public:
    static constexpr int cTextSize = 200;

    explicit VantrelException(int8_t code);
    virtual ~VantrelException() = default;

    uint8_t GetType() const { return static_cast<uint8_t>(type); }
    // Shows GetText in a modal box captioned "Error" and returns the box's answer (1 OK, 6 Yes, 7 No).
    virtual int Show() const;
    // Writes the text into a buffer of cTextSize characters.
    virtual void GetText(char* buffer) const;

protected:
    // printf into a text buffer of cTextSize characters, cut to fit.
    static void WriteText(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    int8_t type;
};

// A question raised deep in the model (codes 41 and 42): onYes runs on the calling thread on "Yes".
class VantrelQuestion : public VantrelException {
public:
    VantrelQuestion(int8_t code, std::function<void()> onYes);
    int Show() const override;

private:
    std::function<void()> onYes;
};

// The fixed text of a message code; "" for a code the table does not hold.
const char* MessageText(int code);

// Record of the exception log: a record with time 0 is empty.
struct ExceptionEvent {
    int32_t time = 0;
    uint8_t type = 0;
};

// The exception-log section of a diagnostic dump: the last 50 exceptions, oldest first.
void DumpExceptionLog(FILE* file);
