/*
 * Turns a text file of quoted, separated values into rows whose values carry a field type. The
 * header titles are looked up in the profile to give each column its type, and each later line
 * that is not blank must supply a value for every column. ReadHeader therefore has to run before
 * ReadRow, and a further file replaces the columns of the one before. Read parses the whole file
 * first and only then hands rows to the callback, so a malformed last line still stops the import
 * before anything is applied.
 */
#include "model/import/CSVInput.h"

#include <algorithm>
#include <cstdio>

#include "model/settings/Settings.h"
#include "runtime/errors/Exceptions.h"
#include "runtime/helpers/TextFunctions.h"
#include "runtime/trace/CheckAssertion.h"

namespace {

// One line without its end (CR, LF or CR LF), however long; false at the end of the file.
bool ReadWholeLine(FILE* file, std::string& line)
{
    line.clear();
    // The character is held as an int so that EOF stays distinct from every character value.
    int c = getc(file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n' && c != '\r') {
        line.push_back(static_cast<char>(c));
        c = getc(file);
    }
    if (c == '\r') {
        // After a CR one character is read ahead. An LF belongs to the same line end; anything
        // else starts the next line and is put back.
        int next = getc(file);
        if (next != '\n' && next != EOF)
            ungetc(next, file);
    }
    return true;
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Closes the file however the reading ends.
struct OpenFile {
    explicit OpenFile(const char* name) : file(fopen(name, "r")) {}
    ~OpenFile()
    {
        if (file)
            fclose(file);
    }
    // A copy would close the same file a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FILE* file;
};

}  // namespace

const CSVRecord::Field& CSVRecord::GetField(uint8_t fieldNo) const
{
    // The caller gets a reference, so the fallback must outlive the call.
    static const Field empty;
    if (!CheckAssertion(fieldNo < cCSVMaxFieldCount, "fieldNo < cCSVMaxFieldCount", __FILE__, __LINE__))
        return empty;
    return fields[fieldNo];
}

void CSVRecord::Add(uint8_t type, const char* text)
{
    if (count >= cCSVMaxFieldCount)
        return;
    fields[count].type = type;
    SafeStrCopy(fields[count].text, text, cTextSize);
    ++count;
}

CSVInput::CSVInput(int profileNo) : profile(gSettings.GetCSVProfileDatabase().GetProfile(profileNo))
{
    quote = profile.GetQuote();
    fieldSeparator = profile.GetFieldSeparator();
    listSeparator = profile.GetListSeparator();
}

// For "Ann","7" with a comma, the first call finds the quotes at 0 and 4, gives Ann and moves to
// 6. The second gives 7 and moves to the line's end, 9, where a third call finds no quote and
// fails. The separator is searched for only after the closing quote, so one inside a value does
// not split it.
bool CSVInput::ReadField(const std::string& line, size_t& position, std::string& value) const
{
    size_t open = line.find(quote, position);
    if (open == std::string::npos)
        return false;
    size_t close = line.find(quote, open + 1);
    if (close == std::string::npos)
        return false;
    value = line.substr(open + 1, std::min<size_t>(close - open - 1, CSVRecord::cTextSize - 1));
    size_t separator = line.find(fieldSeparator, close + 1);
    position = separator == std::string::npos ? line.size() : separator + 1;
    return true;
}

// An unknown title still takes up a column, which keeps the later types in step with their values.
// One known title is enough.
bool CSVInput::ReadHeader(const std::string& line)
{
    columnCount = 0;
    std::string title;
    for (size_t position = 0; columnCount < cCSVMaxFieldCount && ReadField(line, position, title);)
        columnTypes[columnCount++] = profile.GetFieldType(title.c_str());
    return std::any_of(columnTypes, columnTypes + columnCount,
                       [](uint8_t type) { return type != CSVFieldType_Unknown; });
}

// An empty pair of quotes counts as a value, while a missing one fails the row. Values beyond the
// header's columns are ignored.
bool CSVInput::ReadRow(const std::string& line, CSVRecord& record) const
{
    std::string value;
    size_t position = 0;
    for (uint8_t column = 0; column < columnCount; ++column) {
        if (!ReadField(line, position, value))
            return false;
        record.Add(columnTypes[column], value.c_str());
    }
    return true;
}

std::vector<CSVRow> CSVInput::ReadRows(const char* fileName)
{
    OpenFile input(fileName);
    if (!input.file)
        throw FileLoadException(fileName, FileKind_CsvImport);
    std::string line;
    bool hasLine;
    // Blank lines ahead of the header are skipped here and do not enter the row index.
    while ((hasLine = ReadWholeLine(input.file, line)) && IsBlank(line)) {
    }
    if (!hasLine)
        throw FileLoadException(fileName, FileKind_CsvImport);
    // Without one known title every row would read as empty.
    if (!ReadHeader(line))
        throw DriverListHeaderException(fileName, quote, fieldSeparator);
    std::vector<CSVRow> rows;
    // The index advances in the loop header, so the continue for a blank line counts it too: a
    // row, a blank line and a row give indexes 0 and 2.
    for (uint16_t index = 0; ReadWholeLine(input.file, line); ++index) {
        if (IsBlank(line))
            continue;
        CSVRow row;
        row.index = index;
        if (!ReadRow(line, row.record))
            throw FileLoadException(fileName, FileKind_CsvImport);
        rows.push_back(row);
    }
    return rows;
}

void CSVInput::Read(const char* fileName, const RowFunction& row, std::vector<uint16_t>& failedRows)
{
    ApplyRows(ReadRows(fileName), row, failedRows);
}

// A failed row does not stop those after it. Indexes are appended, so anything already in
// failedRows stays.
void CSVInput::ApplyRows(const std::vector<CSVRow>& rows, const RowFunction& row, std::vector<uint16_t>& failedRows)
{
    for (const CSVRow& read : rows)
        if (row(*this, read.record) == 0)
            failedRows.push_back(read.index);
}

void CSVInput::SplitList(const char* text, std::vector<std::string>& parts) const
{
    std::string rest = text;
    // A start equal to the size is allowed, since substr then gives an empty part, which ends the
    // list. With a semicolon as separator, "a;b;;c" gives a and b, and "a;" gives just a.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(listSeparator, start);
        std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty())
            return;
        parts.push_back(part);
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}
