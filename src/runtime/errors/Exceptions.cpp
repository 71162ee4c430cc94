#include "runtime/errors/Exceptions.h"

#include <cstdio>
#include <cstring>

#include "runtime/errors/MessageBox.h"
#include "runtime/helpers/DurationFunctions.h"
#include "runtime/helpers/RegionHooks.h"
#include "runtime/helpers/TextFunctions.h"

UnknownMemberException::UnknownMemberException(uint16_t archiveNumber, uint16_t bodyNumber)
    : VantrelException(MessageCode_UnknownMember), archiveNumber(archiveNumber), bodyNumber(bodyNumber)
{
}

UnknownMemberException::UnknownMemberException(const char* memberName)
    : VantrelException(MessageCode_UnknownMember), archiveNumber(cNumberNotGiven), bodyNumber(cNumberNotGiven)
{
    SafeStrCopy(name, memberName, sizeof name);
}

void UnknownMemberException::FormatText(char* buffer, const char* suffix) const
{
    if (archiveNumber != cNumberNotGiven)
        WriteText(buffer, "'%i' is not an existing archive number.%s", archiveNumber, suffix);
    else if (bodyNumber != cNumberNotGiven)
        WriteText(buffer, "'%i' is not an existing %s number.%s", bodyNumber, GetRegionTerm(0).c_str(),
                 suffix);
    else
        WriteText(buffer, "'%.*s' is not in the archive.%s", 100, name, suffix);
}

void UnknownMemberException::GetText(char* buffer) const { FormatText(buffer, ""); }

int UnknownMemberException::AskCreateMember() const
{
    char text[cTextSize];
    FormatText(text, "\nCreate a new member now?");
    return ShowMessage(text, "Question", MessageButtons_YesNo, MessageIcon_Question);
}

UnknownCrystalException::UnknownCrystalException(const char* text) : VantrelException(MessageCode_UnknownCrystal)
{
    SafeStrCopy(crystalText, text, sizeof crystalText);
}

void UnknownCrystalException::GetText(char* buffer) const
{
    WriteText(buffer, "'%.*s' is not a valid crystal.", 100, crystalText);
}

CrystalInUseException::CrystalInUseException(uint8_t crystal, const char* holder, uint8_t race)
    : VantrelException(MessageCode_CrystalInUse), crystal(crystal), race(race)
{
    SafeStrCopy(this->holder, holder, sizeof this->holder);
}

void CrystalInUseException::GetText(char* buffer) const
{
    if (holder[0])
        WriteText(buffer, "%s is already in use.\n%s has it in Race %i.", GetCrystalNameText(crystal).c_str(),
                  holder, race + 1);
    else
        WriteText(buffer, "%s is already in use.", GetCrystalNameText(crystal).c_str());
}

NumberException::NumberException(int8_t code, int number, const char* format)
    : VantrelException(code), number(number), format(format)
{
}

void NumberException::GetText(char* buffer) const
{
    WriteText(buffer, format, number);
}

TooManyRoundsException::TooManyRoundsException(uint8_t maxRounds)
    : NumberException(MessageCode_TooManyRounds, maxRounds, "Cannot have more than %i rounds in total.")
{
}

InvalidRaceException::InvalidRaceException(uint8_t raceCount)
    : NumberException(MessageCode_InvalidRace, raceCount, "There are only %i races.")
{
}

EmptyRaceException::EmptyRaceException(uint8_t race)
    : NumberException(MessageCode_InvalidRace, race + 1, "Race %i has no drivers.")
{
}

InvalidRoundException::InvalidRoundException(uint8_t roundCount)
    : NumberException(MessageCode_InvalidRound, roundCount, "There are only %i rounds.")
{
}

RoundBegunException::RoundBegunException(uint8_t round) : VantrelException(MessageCode_InvalidRound), round(round) {}

void RoundBegunException::GetText(char* buffer) const
{
    WriteText(buffer,
              "A heat of qualifying round %i has run, so there cannot be fewer than %i qualifying rounds.\n"
              "To end qualifying now, sort the %s.",
              round, round, GetRegionTerm(2).c_str());
}

LegBegunException::LegBegunException(uint8_t leg) : VantrelException(MessageCode_InvalidRound), leg(leg) {}

void LegBegunException::GetText(char* buffer) const
{
    WriteText(buffer, "A %s of leg %i has run, so there cannot be fewer than %i legs of the %s.",
              GetRegionTerm(1).c_str(), leg, leg, GetRegionTerm(2).c_str());
}

InvalidPortException::InvalidPortException(uint8_t port)
    : NumberException(MessageCode_InvalidPort, port, "Serial port %i not found, or already in use.")
{
}

// The name field holds 1026 bytes but, as the files fix it, a name is kept to 1024.
constexpr size_t cFileNameKept = 1024;

FileException::FileException(int8_t code, const char* name, int16_t fileKind)
    : VantrelException(code), fileKind(fileKind)
{
    SafeStrCopy(fileName, name, cFileNameKept);
}

FileLoadException::FileLoadException(const char* name, int16_t fileKind)
    : FileException(MessageCode_LoadFailed, name, fileKind)
{
}

void FileLoadException::GetText(char* buffer) const
{
    WriteText(buffer, "Could not load '%.*s'.\nFile is damaged or missing.", 100, fileName);
}

DriverListHeaderException::DriverListHeaderException(const char* name, char quote, char separator)
    : FileLoadException(name, FileKind_CsvImport), quote(quote), separator(separator)
{
}

void DriverListHeaderException::GetText(char* buffer) const
{
    // The file's own name, not its folders: the operator has just chosen it.
    const char* slash = strrchr(fileName, '/');
    WriteText(buffer,
              "'%.40s' was not imported: its first line has no title that Vantrel knows.\n"
              "Write each title and value in quotes, as in: %cName%c%c%cClass Number%c",
              slash ? slash + 1 : fileName, quote, quote, separator, quote, quote);
}

FileSaveException::FileSaveException(const char* name, int16_t fileKind)
    : FileException(MessageCode_SaveFailed, name, fileKind)
{
}

void FileSaveException::GetText(char* buffer) const
{
    WriteText(buffer, "Could not save to '%.*s'.\nFile may be read-only or on a write-protected disk.", 100,
              fileName);
}

InvalidValueException::InvalidValueException(const char* whatText, int32_t value)
    : VantrelException(MessageCode_InvalidValue), value(value)
{
    SafeStrCopy(what, whatText, sizeof what);
}

InvalidValueException::InvalidValueException(const char* whatText, const char* text)
    : VantrelException(MessageCode_InvalidValue), value(0)
{
    SafeStrCopy(valueText, text, sizeof valueText);
    SafeStrCopy(what, whatText, sizeof what);
}

void InvalidValueException::GetText(char* buffer) const
{
    char number[12];
    snprintf(number, sizeof number, "%i", value);
    WriteText(buffer, "%.*s is not a valid %.*s.", 50, valueText[0] ? valueText : number, 50, what);
}

NoMeetingException::NoMeetingException() : VantrelException(MessageCode_NoMeeting) {}

void NoMeetingException::GetText(char* buffer) const
{
    WriteText(buffer, "Please load a %s first.", GetRegionTerm(7).c_str());
}

MeetingOverException::MeetingOverException() : VantrelException(MessageCode_MeetingOver) {}

void MeetingOverException::GetText(char* buffer) const
{
    WriteText(buffer, "The %s is now over.\nSave all files before you close Vantrel.",
             GetRegionTerm(7).c_str());
}

int MeetingOverException::Show() const
{
    char text[cTextSize];
    GetText(text);
    return ShowMessage(text, "Information", MessageButtons_Ok, MessageIcon_Information);
}

InvalidTimeException::InvalidTimeException(int32_t seconds)
    : VantrelException(MessageCode_InvalidTime), seconds(seconds)
{
}

void InvalidTimeException::GetText(char* buffer) const
{
    char duration[cTextSize];
    FormatDuration(duration, sizeof duration, seconds, 0, true);
    WriteText(buffer, "%s is not a valid time.", duration);
}

ResourceClashException::ResourceClashException(const char* ownerName) : VantrelException(MessageCode_ResourceInUse)
{
    SafeStrCopy(owner, ownerName, sizeof owner);
}

void ResourceClashException::GetText(char* buffer) const
{
    WriteText(buffer, "This port is already in use by the %s.", owner);
}

LoadCompletedWithErrorsException::LoadCompletedWithErrorsException(const std::vector<uint16_t>& errorLines)
    : VantrelException(MessageCode_LoadCompletedWithErrors), errorLines(errorLines)
{
}

void LoadCompletedWithErrorsException::GetText(char* buffer) const
{
    constexpr size_t cListed = 10;
    size_t n = errorLines.size();
    int length = snprintf(buffer, cTextSize,
                          n > cListed ? "The file loaded, but %i entries had errors so were ignored.\n"
                                        "The first 10 lines with errors are:\n"
                                      : "The file loaded, but %i entries had errors so were ignored.\n"
                                        "The lines with errors are:\n",
                          static_cast<int>(n));
    for (size_t i = 0; i < n && i < cListed && length < cTextSize; i++)
        length += snprintf(buffer + length, cTextSize - length, i ? ", %i" : "%i", errorLines[i] + 1);
}

NoFinalRoundsException::NoFinalRoundsException() : VantrelException(MessageCode_NoFinalRounds) {}

void NoFinalRoundsException::GetText(char* buffer) const
{
    WriteText(buffer, "There are no %s rounds.", GetRegionTerm(2).c_str());
}

void NoDriversToSortException::GetText(char* buffer) const
{
    WriteText(buffer, "There are no drivers to sort.");
}

HeatsReplacedByFinalsException::HeatsReplacedByFinalsException(bool printed, bool saved)
    : VantrelException(MessageCode_FinalsSorted), printed(printed), saved(saved)
{
}

void HeatsReplacedByFinalsException::GetText(char* buffer) const
{
    static constexpr const char* cWhereTheSheetsWent[2][2] = {
        {"", "\nEach heat's sheet was saved in the web folder when it ended."},
        {"\nEach heat's sheet was printed when it ended.",
         "\nEach heat's sheet was printed, and saved in the web folder, when it ended."}};
    WriteText(buffer,
              "The heats of the qualifying rounds were replaced by the %s, so their results and start orders can no "
              "longer be made.%s",
              GetRegionTerm(2).c_str(), cWhereTheSheetsWent[printed][saved]);
}

DuplicateMemberException::DuplicateMemberException(const char* text) : VantrelException(MessageCode_DuplicateMember)
{
    SafeStrCopy(question, text, sizeof question);
}

void DuplicateMemberException::GetText(char* buffer) const { WriteText(buffer, "%s", question); }

int DuplicateMemberException::Show() const
{
    return ShowMessage(question, "Similar member found", MessageButtons_YesNo, MessageIcon_Question);
}

CrystalBlockedException::CrystalBlockedException(uint8_t crystal)
    : VantrelException(MessageCode_CrystalBlocked), crystal(crystal)
{
}

void CrystalBlockedException::GetText(char* buffer) const
{
    WriteText(buffer, "%s is a blocked crystal. Go to the Settings Screen to change blocked crystals.",
             GetCrystalNameText(crystal).c_str());
}

PrinterNotInstalledException::PrinterNotInstalledException(const char* name)
    : VantrelException(MessageCode_PrintFailed)
{
    SafeStrCopy(printer, name, sizeof printer);
}

void PrinterNotInstalledException::GetText(char* buffer) const
{
    // The printer first: the status bar's 79 characters still name it after a heat's automatic printout.
    WriteText(buffer, "The printer \"%s\" is not installed, so the listing could not be printed: choose another on "
              "the Settings screen's \"Printing\" tab.", printer);
}

// Whole in the status bar's 79 characters after "Automatic printout failed: ", where a heat's printout tells it.
void NoPrinterChosenException::GetText(char* buffer) const
{
    WriteText(buffer, "No printer chosen (Settings screen, \"Printing\" tab).");
}

// The failure was logged when it was raised: the base's copy keeps its code and logs nothing more.
DecoderTypeClearedException::DecoderTypeClearedException(const VantrelException& failure) : VantrelException(failure)
{
    failure.GetText(failureText);
}

void DecoderTypeClearedException::GetText(char* buffer) const
{
    WriteText(buffer, "%s\nThe decoder type has been set to None.", failureText);
}
