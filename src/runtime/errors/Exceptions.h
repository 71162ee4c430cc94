#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/errors/VantrelException.h"

// The kind of file a FileLoadException or FileSaveException concerns, one bit per kind.
enum FileKind : int16_t {
    FileKind_Meeting = 2,
    FileKind_Archive = 4,
    FileKind_Championship = 8,
    FileKind_Settings = 0x10,
    FileKind_Export = 0x40,
    FileKind_CsvImport = 0x80,
    FileKind_Template = 0x100,
    FileKind_PersonalBests = 0x200,
};

constexpr uint16_t cNumberNotGiven = 0xFFFF;

class UnknownMemberException : public VantrelException {
public:
    // The number not searched for is cNumberNotGiven.
    UnknownMemberException(uint16_t archiveNumber, uint16_t bodyNumber);
    explicit UnknownMemberException(const char* name);
    std::string GetText() const override;
    // Asks whether to create the missing member; returns the answer (6 Yes, 7 No).
    int AskCreateMember() const;
    const char* GetName() const { return name; }
    uint16_t GetArchiveNumber() const { return archiveNumber; }
    uint16_t GetBodyNumber() const { return bodyNumber; }

private:
    std::string FormatText(const char* suffix) const;

    uint16_t archiveNumber;
    uint16_t bodyNumber;
    char name[21] = {};
};

class UnknownCrystalException : public VantrelException {
public:
    explicit UnknownCrystalException(const char* crystalText);
    std::string GetText() const override;

private:
    char crystalText[21] = {};
};

// The crystal's name is the current table's, given by the thrower, so that the text needs nothing
// of the model once raised.
class CrystalInUseException : public VantrelException {
public:
    // The holder, when named, is the driver who has the crystal in that race (0 for the first).
    explicit CrystalInUseException(std::string crystalName, const char* holder = "", uint8_t race = 0);
    std::string GetText() const override;

private:
    std::string crystalName;
    char holder[21] = {};
    uint8_t race;
};

// An error whose text shows one number; each subclass gives its code, its number and its text.
class NumberException : public VantrelException {
public:
    std::string GetText() const override;

protected:
    // format holds one "%i".
    NumberException(int8_t code, int number, const char* format);

private:
    int number;
    const char* format;
};

class TooManyRoundsException : public NumberException {
public:
    explicit TooManyRoundsException(uint8_t maxRounds);
};

class InvalidRaceException : public NumberException {
public:
    explicit InvalidRaceException(uint8_t raceCount);
};

// A race of the table with no driver in it: it has nothing to run.
class EmptyRaceException : public NumberException {
public:
    explicit EmptyRaceException(uint8_t race);
};

class InvalidRoundException : public NumberException {
public:
    explicit InvalidRoundException(uint8_t roundCount);
};

// Fewer qualifying rounds than one that has begun: qualifying ends mid-round by the finals sort.
class RoundBegunException : public VantrelException {
public:
    // round is counted from 1.
    explicit RoundBegunException(uint8_t round);
    std::string GetText() const override;

private:
    uint8_t round;
};

// Fewer final legs than one in which a final has run: its results would stand past the meeting's rounds.
class LegBegunException : public VantrelException {
public:
    // leg is counted from 1.
    explicit LegBegunException(uint8_t leg);
    std::string GetText() const override;

private:
    uint8_t leg;
};

class InvalidPortException : public NumberException {
public:
    // port is the COM number, 1 to 4.
    explicit InvalidPortException(uint8_t port);
};

// The file's name and kind; readers of records raise with an empty name, and the file's opener
// raises again with the path, reading the kind back.
class FileException : public VantrelException {
public:
    int16_t GetFileKind() const { return fileKind; }
    const char* GetFileName() const { return fileName; }

protected:
    FileException(int8_t code, const char* name, int16_t fileKind);

    char fileName[1026] = {};

private:
    int16_t fileKind;
};

class FileLoadException : public FileException {
public:
    FileLoadException(const char* fileName, int16_t fileKind);
    std::string GetText() const override;
};

// A driver list none of whose header titles is one its profile knows, most often because they are
// not in quotes: nothing of it can be read, so it is refused whole.
class DriverListHeaderException : public FileLoadException {
public:
    // quote and separator are the profile's, for the example the text gives.
    DriverListHeaderException(const char* fileName, char quote, char separator);
    std::string GetText() const override;

private:
    char quote;
    char separator;
};

class FileSaveException : public FileException {
public:
    FileSaveException(const char* fileName, int16_t fileKind);
    std::string GetText() const override;
};

class InvalidValueException : public VantrelException {
public:
    InvalidValueException(const char* what, int32_t value);
    InvalidValueException(const char* what, const char* valueText);
    std::string GetText() const override;

private:
    int32_t value;
    char valueText[200] = {};
    // The program's own words, never cut.
    std::string what;
};

class NoMeetingException : public VantrelException {
public:
    NoMeetingException();
    std::string GetText() const override;
};

class MeetingOverException : public VantrelException {
public:
    MeetingOverException();
    std::string GetText() const override;
    int Show() const override;
};

class InvalidTimeException : public VantrelException {
public:
    explicit InvalidTimeException(int32_t seconds);
    std::string GetText() const override;

private:
    int32_t seconds;
};

class ResourceClashException : public VantrelException {
public:
    // owner is the name of the device that holds the port.
    explicit ResourceClashException(const char* owner);
    std::string GetText() const override;

private:
    std::string owner;
};

class LoadCompletedWithErrorsException : public VantrelException {
public:
    // errorLines are line indexes counted from 0.
    explicit LoadCompletedWithErrorsException(const std::vector<uint16_t>& errorLines);
    std::string GetText() const override;

private:
    std::vector<uint16_t> errorLines;
};

class NoFinalRoundsException : public VantrelException {
public:
    NoFinalRoundsException();
    std::string GetText() const override;
};

// A sort of the races that would place no driver: it is refused, and the races stay as they are.
class NoDriversToSortException : public VantrelException {
public:
    NoDriversToSortException() : VantrelException(MessageCode_ActionNotPossible) {}
    std::string GetText() const override;
};

// A qualifying report made heat by heat once the finals are sorted: the races then hold the finals,
// and the meeting keeps no heat of an earlier round.
class HeatsReplacedByFinalsException : public VantrelException {
public:
    // printed and saved: whether each heat's sheet was printed, and saved as a web page, when it ended.
    HeatsReplacedByFinalsException(bool printed, bool saved);
    std::string GetText() const override;

private:
    bool printed;
    bool saved;
};

class DuplicateMemberException : public VantrelException {
public:
    // question is the whole question text; Show asks it and the caller adds the member on "Yes".
    explicit DuplicateMemberException(std::string question);
    std::string GetText() const override;
    int Show() const override;

private:
    std::string question;
};

class CrystalBlockedException : public VantrelException {
public:
    // The crystal's name in the current table.
    explicit CrystalBlockedException(std::string crystalName);
    std::string GetText() const override;

private:
    std::string crystalName;
};

// A printout for a printer that the print system no longer has: names it, and where another is chosen.
class PrinterNotInstalledException : public VantrelException {
public:
    explicit PrinterNotInstalledException(const char* printer);
    std::string GetText() const override;

private:
    std::string printer;
};

// A printout with no printer named in the settings (a settings file from elsewhere): says where one is chosen.
class NoPrinterChosenException : public VantrelException {
public:
    NoPrinterChosenException() : VantrelException(MessageCode_PrintFailed) {}
    std::string GetText() const override;
};

// A decoder type or port that could not be selected, which leaves no decoder type: the failure's own
// code and text, and a line saying that nothing is timed until a type is chosen again.
class DecoderTypeClearedException : public VantrelException {
public:
    explicit DecoderTypeClearedException(const VantrelException& failure);
    std::string GetText() const override;

private:
    std::string failureText;
};
