/*
 * Maps callers' choices to the shared protocol descriptors: the web pair in fixed order, and
 * legacy codes through a switch whose unmatched values reach the final FTP return.
 */
#include "model/protocol.h"

std::vector<const IProtocol*> WebProtocols()
{
    return {&IProtocol::HTTP, &IProtocol::HTTPS};
}

namespace Deprecated {

const IProtocol& ProtocolFromAuthCode(LegacyConnectionType code)
{
    switch (code) {
    case LegacyConnectionType::gssapi:
    case LegacyConnectionType::kerberosV4:
    case LegacyConnectionType::tls:
        return IProtocol::FTPS;
    case LegacyConnectionType::ssh:
        return IProtocol::SFTP;
    case LegacyConnectionType::plain:
        break;
    }
    return IProtocol::FTP;
}

}  // namespace Deprecated
