// The connect window's fields as text, and the access spec they describe:
// the location built from the type's protocol, the trimmed host and user,
// the port (the type's default when the field is blank; no location when
// it holds anything but a port), the password
// (none for an empty field), the folder exactly as typed and the type's
// security options; the retry count as its session options.
#pragma once

#include "model/item_access_spec.h"

#include <string>

struct ConnectionFields {
    std::string host;  // trimmed
    std::string user;  // trimmed
    std::string password;
    std::string folder;  // as typed
    std::string port;
    std::string retry;
    int connectionType = 1;
    bool encryption = false;
};

struct ConnectionFieldsResult {
    ItemAccessSpecPtr spec;  // empty when the fields form no location
    std::string refusal;     // then why, as the port or address check words it
};

// Never throws: a location the address check refuses gives an empty spec
// and the check's message.
ConnectionFieldsResult AccessSpecFromFields(const ConnectionFields& fields, bool includePassword);
