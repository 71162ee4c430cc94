/*
 * Writes into a memory stream and reads its buffer after fclose, which brings pointer and size up
 * to date.
 */
#include "WrittenText.h"

#include <cstdlib>

std::string WrittenText(const std::function<void(FILE*)>& write)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    write(file);
    fclose(file);
    std::string result(text, size);
    free(text);
    return result;
}
