/*
 * Cuts the name first, because pthread_setname_np refuses a longer one instead of shortening it.
 */
#include "platform/ThreadName.h"

#include <cstring>
#include <pthread.h>

void SetCurrentThreadName(const char* name)
{
    char shortName[16];
    strncpy(shortName, name, sizeof shortName - 1);
    shortName[sizeof shortName - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}
