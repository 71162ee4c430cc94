/*
 * Reads lines from, measures and moves within C streams, and cuts file paths into folder, name and
 * extension. Measuring works by seeking to the end and back, and skipping relies on that to check
 * its target before it moves. The path functions search for the last dot or separator and leave
 * the given path unchanged.
 */
#include "runtime/helpers/FileFunctions.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <sys/types.h>

namespace {

// The position of the "." that starts the extension of the path's file name, or npos.
size_t ExtensionDot(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return dot;
    }
    const size_t separator = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and the
    // separator at 3, so there is no extension.
    return separator != std::string_view::npos && separator > dot ? std::string_view::npos : dot;
}

}  // namespace

bool ReadLine(FILE* file, char* buffer, size_t size)
{
    size_t length = 0;
    int c = getc(file);
    if (c == EOF) {
        if (size > 0) {
            buffer[0] = '\0';
        }
        return false;
    }
    for (; c != EOF && c != '\n' && c != '\r'; c = getc(file)) {
        // Keeps one byte free for the terminator; the loop still consumes the rest of the line.
        if (length + 1 < size) {
            buffer[length++] = static_cast<char>(c);
        }
    }
    if (c == '\r') {
        // A lone CR also ends a line, so a character other than LF is put back as the start of the
        // next line.
        const int next = getc(file);
        if (next != '\n' && next != EOF) {
            ungetc(next, file);
        }
    }
    if (size > 0) {
        buffer[length] = '\0';
    }
    return true;
}

int64_t FileSize(FILE* file)
{
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t size = ftello(file);
    if (fseeko(file, position, SEEK_SET) != 0) {
        return -1;
    }
    return size;
}

bool SkipFileBytes(int64_t count, FILE* file)
{
    // A seek may pass the end of the file without failing; a short file must fail the skip.
    const off_t position = ftello(file);
    const int64_t size = FileSize(file);
    // Comparing with the bytes left avoids the sum position + count, which could overflow for a
    // huge count.
    if (count < 0 || position < 0 || size < 0 || count > size - position) {
        return false;
    }
    return fseeko(file, static_cast<off_t>(position + count), SEEK_SET) == 0;
}

const char* FileExtension(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const size_t dot = ExtensionDot(name);
    // A name that ends in a dot gives a pointer to its terminator, an empty extension rather than
    // null.
    return dot == std::string_view::npos ? nullptr : name + dot + 1;
}

std::string StripExtension(const char* name)
{
    if (name == nullptr) {
        return {};
    }
    const std::string_view path(name);
    // With no extension the length is npos, and substr then keeps the whole path.
    return std::string(path.substr(0, ExtensionDot(path)));
}

void DirectoryOf(const char* path, char* buffer, size_t size)
{
    if (path == nullptr || buffer == nullptr || size == 0) {
        return;
    }
    const std::string_view view(path);
    const size_t separator = view.find_last_of("/\\");
    if (separator == std::string_view::npos) {
        return;
    }
    const size_t length = std::min(separator + 1, size - 1);
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
}
