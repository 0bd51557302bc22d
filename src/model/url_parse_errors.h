// The ten address errors the program reports, localised once on first use.
// The grammar, the validation and the parse driver return copies of them;
// callers that must fail loudly throw the copy.
#pragma once

#include "model/remote_item_spec.h"

namespace URLParseErrors {

const RemoteItemSpec::URLParseError& Protocol();  // "the protocol name is invalid"
const RemoteItemSpec::URLParseError& Username();  // "the username is invalid"
const RemoteItemSpec::URLParseError& Password();  // "the password is invalid"
const RemoteItemSpec::URLParseError& Hostname();  // "the hostname is invalid"
const RemoteItemSpec::URLParseError& Address();   // "the address is invalid"
const RemoteItemSpec::URLParseError& IPv6Address();  // "IPv6 addresses are not supported"
const RemoteItemSpec::URLParseError& Port();      // "the port number is invalid"
const RemoteItemSpec::URLParseError& Path();      // "the path is invalid"
const RemoteItemSpec::URLParseError& URL();       // "the URL is invalid"
const RemoteItemSpec::URLParseError& Decoding();  // "the URL cannot be decoded"

}  // namespace URLParseErrors
