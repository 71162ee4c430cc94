#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The message codes, each the index of its text in the message table; 27 and 55 to 57 have no text.
enum MessageCode : int8_t {
    MessageCode_ActionNotPossible = 0,
    MessageCode_ArchiveFull = 1,
    MessageCode_UnknownTransponder = 2,
    MessageCode_NoPrinter = 3,
    MessageCode_LapBelowMinimum = 4,
    MessageCode_DriverNotBooked = 5,
    MessageCode_UnknownMember = 6,
    MessageCode_UnknownCrystal = 7,
    MessageCode_CrystalInUse = 8,
    MessageCode_RaceInProgress = 9,
    MessageCode_TooManyRounds = 10,
    MessageCode_NoRaces = 11,
    MessageCode_InvalidRace = 12,
    MessageCode_InvalidRound = 13,
    MessageCode_AlreadyBooked = 14,
    MessageCode_HardwareNotConfigured = 15,
    MessageCode_HardwareInUse = 16,
    MessageCode_HardwareNotConnected = 17,
    MessageCode_InvalidPort = 18,
    MessageCode_NoArchive = 19,
    MessageCode_SoundNotFound = 20,
    MessageCode_LoadFailed = 21,
    MessageCode_SaveFailed = 22,
    MessageCode_FileNameTooLong = 23,
    MessageCode_ArchiveNumberInUse = 24,
    MessageCode_InvalidArchiveNumber = 25,
    MessageCode_NoPracticeResults = 26,
    MessageCode_InvalidValue = 28,
    MessageCode_NoFileName = 29,
    MessageCode_TimingRunning = 30,
    MessageCode_FinalsSorted = 31,
    MessageCode_FinalsNotRun = 32,
    MessageCode_NoMeeting = 33,
    MessageCode_NotInChampTable = 34,
    MessageCode_NoClassSelected = 35,
    MessageCode_NoRacesCompeted = 36,
    MessageCode_InvalidAMBMessage = 37,
    MessageCode_TransponderStoreFull = 38,
    MessageCode_NoUnregisteredTransponders = 39,
    MessageCode_RaceTimesNotSet = 40,
    MessageCode_SortFinalsQuestion = 41,
    MessageCode_UpdatePointsQuestion = 42,
    MessageCode_MeetingOver = 43,
    MessageCode_InvalidTime = 44,
    MessageCode_InvalidRaceDuration = 45,
    MessageCode_UsbNeedsAMBrc = 46,
    MessageCode_UsbNotOpened = 47,
    MessageCode_ResourceInUse = 48,
    MessageCode_PrintFailed = 49,
    MessageCode_AlreadyInChampTable = 50,
    MessageCode_NoChampionship = 51,
    MessageCode_SpectatorDisplayFailed = 52,
    MessageCode_InternalError = 53,
    MessageCode_LoadCompletedWithErrors = 54,
    MessageCode_OutOfMemory = 58,
    MessageCode_NoQualifyingRounds = 59,
    MessageCode_NoFinalRounds = 60,
    MessageCode_DuplicateMember = 61,
    MessageCode_CrystalBlocked = 62,
    MessageCode_TcpIpNeedsAMBrc3 = 63,
    MessageCode_TcpIpConnectFailed = 64,
    MessageCode_AMBrc3NeedsTcpIp = 65,
};

// The base of every error the program raises: a message code into one fixed table of texts.
class VantrelException {
public:
    explicit VantrelException(int8_t code);
    virtual ~VantrelException() = default;

    uint8_t GetType() const { return static_cast<uint8_t>(type); }
    // Shows GetText in a modal box captioned "Error" and returns the box's answer (1 OK, 6 Yes, 7 No).
    virtual int Show() const;
    // The whole text, however long its data make it.
    virtual std::string GetText() const;
    // GetText with its line ends made spaces, as the status bar has only one line.
    std::string GetOneLineText() const;

protected:
    // printf into a text of whatever length it takes.
    static std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    int8_t type;
};

// A question raised deep in the model (MessageCode_SortFinalsQuestion or MessageCode_UpdatePointsQuestion):
// onYes runs on the calling thread on "Yes".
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

// Runs the operation; a VantrelException it raises is shown to the user, and the caller goes on.
void ShowingErrors(const std::function<void()>& operation);
// The same for a report the user asked for: one not made (no printer, a job refused) is shown as
// VantrelException 49 "Could not print the listing."; every refusal also takes the status bar's line.
void ShowingOutputErrors(const std::function<bool()>& output);

// The exception-log section of a diagnostic dump: the last 50 exceptions, oldest first.
void DumpExceptionLog(FILE* file);
