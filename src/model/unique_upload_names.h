// Whether an upload may ask the server for a unique name.
#pragma once

#include "model/protocol.h"

// SFTP always; FTP and FTPS only when "UseFTPSTOUCommand" is on.
bool canUploadWithUniqueName(const IProtocol& protocol);
