/*
 * Decides by protocol whether uploads may use unique names, reading the setting for non-SFTP ones
 * only.
 */
#include "model/unique_upload_names.h"

#include "system/transfer_names_settings.h"

bool canUploadWithUniqueName(const IProtocol& protocol)
{
    if (protocol == IProtocol::SFTP) return true;
    return Utilities::UseFTPSTOUCommandSetting() && (protocol == IProtocol::FTP || protocol == IProtocol::FTPS);
}
