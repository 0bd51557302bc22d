/*
 * Classifies a server's failure reply by searching its text for known wording. One judgement tells
 * a refused permission from other refusals, the other recognises a data connection that could not
 * be made; neither keeps state between calls.
 */
#include "protocol/ftp/ftp_errors.h"

#include "system/text_utilities.h"

#include <cstring>
#include <strings.h>

bool IsPermissionDeniedReply(int32_t serverType, const char* message, const char* name)
{
    if (findString("Cannot connect to", message, true, true) >= 0) return false;
    if (serverType == serverType_WindowsCE &&
        std::strcmp(message, "File unavailable (e.g., file not found, no access).") == 0)
        return false;
    const bool named = name != nullptr && name[0] != 0;
    // A null or empty name leaves the position at -1: then either word counts wherever it stands,
    // and the test for text after the name is skipped.
    const int namePosition = named ? findString(name, message, true, true) : -1;
    const int nameLength = named ? static_cast<int>(std::strlen(name)) : 0;
    // The word counts unless it lies in or just before the name itself
    // (a file named "Permission").
    auto outsideName = [&](const char* word, int before) {
        const int position = findString(word, message, false, true);
        if (position < 0) return false;
        if (namePosition < 0) return true;
        // With the name at 20, "Permission" at 5 counts (5 < 20 - 10), but at 15 it does not.
        return position < namePosition - before || position > namePosition + nameLength;
    };
    if (outsideName("Permission", 10) || outsideName("Access", 6)) return true;
    return namePosition >= 0 &&
           strncasecmp(message + namePosition + nameLength, ": Forbidden command argument", 28) == 0;
}

bool IsDataConnectionFailureReply(bool active, const char* message)
{
    if (active) return findString("Cannot connect to", message, true, true) >= 0;
    return findString("Could not accept passive data connection - timed out.", message, true, true) >= 0 ||
           findString("The connection couldn't be accepted: Software caused connection abort", message, true, true) >=
               0;
}
