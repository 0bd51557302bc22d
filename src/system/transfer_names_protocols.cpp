// Kept apart from transfer_names.cpp: the protocol descriptors belong to a
// library above this one, so only callers that link them pull this in.
#include "model/protocol.h"
#include "system/transfer_names.h"
#include "system/transfer_names_settings.h"

bool canUploadWithUniqueName(const IProtocol& protocol)
{
    if (protocol == IProtocol::SFTP) return true;
    return Utilities::UseFTPSTOUCommandSetting() && (protocol == IProtocol::FTP || protocol == IProtocol::FTPS);
}
