#include "engine/commands/do_command.h"

#include "core/assertion.h"
#include "core/exception_logging.h"
#include "engine/commands/command_queue.h"
#include "engine/commands/command_start.h"
#include "engine/commands/commands.h"
#include "engine/window/transfer_window.h"
#include "engine/services/window_glue.h"
#include "model/protocol.h"
#include "model/security_options.h"
#include "model/transfer_window_access.h"
#include "model/transfer_window_services.h"

#include <boost/make_shared.hpp>

namespace {

constexpr int32_t kParamErr = -50;
constexpr int32_t kMemFullErr = -108;

ItemAccessSpecConstPtr AddressOfWindow(TransferWindow* tw)
{
    if (auto connected = Deprecated::ItemAccessSpecForConnectedTransferWindowLocation(tw, false)) return connected;
    if (auto current = Deprecated::ItemAccessSpecForValidTransferWindowCurrentLocation(tw, false)) return current;
    return Deprecated::ItemAccessSpecForTransferWindowServer(tw, includePassword_Yes, false);
}

struct LegacySecurity {
    LegacyConnectionType type = LegacyConnectionType::plain;
    uint8_t protection = 0;
};

// The security level a legacy pair stands for, to compare strengths:
// 0 plain, 1 authenticated only, 2 protected traffic.
int Strength(const LegacySecurity& security)
{
    if (security.type == LegacyConnectionType::plain) return 0;
    if (security.type == LegacyConnectionType::ssh) return 2;
    return security.protection != 0 ? 2 : 1;
}

// The pair the command runs with. A window's connection type or a name
// entry's legacy bytes may choose the pair, but never one that serves
// another protocol or is weaker than the address's own security: then the
// address's pair holds. False when a name entry's stronger pair cannot serve
// the address.
bool ChooseSecurity(const CommandRequest& request, RemoteItemSpec& spec, LegacySecurity& chosen)
{
    LegacySecurity own;
    SecurityOptionsToLegacy(spec.GetSecurityOptions(), own.type, own.protection);
    chosen = own;
    if (spec.GetProtocol() == &IProtocol::SFTP) {
        chosen = {LegacyConnectionType::ssh, 1};
        return true;
    }
    LegacySecurity offered;
    bool fromNames = false;
    CodedFFname first;
    if (request.window != nullptr) {
        offered = {LegacyConnectionType(uint8_t(request.window->connection_type)),
                   uint8_t(IsDataChannelProtected(request.window) ? 1 : 0)};
    } else if (request.names != nullptr && request.names->Get(1, first)) {
        offered = {LegacyConnectionType(first.authentication), first.encrypt};
        fromNames = true;
    } else {
        return true;
    }
    const bool sameProtocol = &Deprecated::ProtocolFromAuthCode(offered.type) == spec.GetProtocol();
    if (!sameProtocol) {
        // A name entry's SSH bytes turn a plain address into an SFTP one (a
        // link that names the protocol); nothing makes an ftps address plain.
        if (fromNames && offered.type == LegacyConnectionType::ssh && spec.GetProtocol() == &IProtocol::FTP &&
            Strength(own) == 0) {
            chosen = offered;
            return true;
        }
        // An entry kept with a stronger pair than its address shows (a resume
        // record or a mirror document written with a plain ftp address)
        // connects with that pair; one that cannot have it is refused rather
        // than connected with less.
        if (fromNames && Strength(offered) > Strength(own)) {
            if (spec.GetProtocol() != &IProtocol::FTP || offered.type == LegacyConnectionType::ssh) return false;
            try {
                spec.SetSecurityOptions(SecurityOptionsFromLegacy(offered.type, offered.protection).get_shared());
            } catch (...) {
                LogCurrentException();
                return false;
            }
            chosen = offered;
            return true;
        }
        try {
            AssertionFailed("Deprecated::ProtocolFromAuthCode(auth) == item->GetProtocol()", __func__, __FILE__,
                            __LINE__);
        } catch (...) {
            LogCurrentException();
        }
        return true;
    }
    if (Strength(offered) < Strength(own)) return true;
    // The pair cannot say "integrity only" or "confidential": an entry that
    // names the address's own pair keeps the address's exact Kerberos or
    // GSSAPI protection rather than dropping it to clear. TLS data is only
    // clear or private, so the pair's reading stands there.
    const bool kerberos = own.type == LegacyConnectionType::gssapi || own.type == LegacyConnectionType::kerberosV4;
    if (fromNames && kerberos && offered.type == own.type && offered.protection == own.protection) return true;
    chosen = offered;
    if (fromNames) spec.SetSecurityOptions(SecurityOptionsFromLegacy(offered.type, offered.protection).get_shared());
    return true;
}

}  // namespace

bool server_type_uses_folder_slash(int16_t server_type) { return ServerTypeTakesFolderSlash(server_type); }

int32_t do_command(const CommandRequest& request)
{
    try {
        ItemAccessSpecConstPtr item = request.item;
        if (!item && request.window != nullptr) item = AddressOfWindow(request.window);
        if (!item || !item->GetRemoteItemSpec()) return kParamErr;
        RemoteItemSpecPtr spec = boost::make_shared<RemoteItemSpec>(*item->GetRemoteItemSpec());

        LegacySecurity security;
        if (!ChooseSecurity(request, *spec, security)) return kDomainErrorSecurityNotKept.GetCode();
        if (security.type == LegacyConnectionType::ssh && spec->GetProtocol() == &IProtocol::FTP) {
            const uint16_t port =
                spec->GetPort() == IProtocol::FTP.DefaultPort() ? IProtocol::SFTP.DefaultPort() : spec->GetPort();
            spec = boost::make_shared<RemoteItemSpec>(IProtocol::SFTP, spec->GetHost(), port,
                                                      spec->GetUser(), spec->GetPassword(), spec->GetPath(),
                                                      SecurityOptionsFromLegacy(security.type, 1).get_shared());
        }
        const bool sftp = spec->GetProtocol() == &IProtocol::SFTP;
        if (sftp && (request.command == cmd_SendCommand || request.command == cmd_Search ||
                     request.command == cmd_SetEncryption)) {
            return kParamErr;
        }

        const int32_t connectionType = int32_t(uint8_t(security.type));
        TransferWindow* chosen = FindOrOpenTransferWindow(*spec, connectionType, security.protection != 0,
                                                          request.window, request.new_window, request.queue);
        if (chosen == nullptr || !chosen->mAnnex) return kMemFullErr;
        if (request.chosen_window != nullptr) *request.chosen_window = chosen;

        if (request.window != nullptr && chosen != request.window) CopyTransferSettings(request.window, chosen);
        // The chosen pair, never one weaker than the address's own.
        chosen->connection_type = connectionType;
        chosen->encrypt_traffic = security.protection != 0;

        if (request.queue) {
            QueueCommand(chosen, request.before_run,
                         build_queued_command_args(request.command, item, request.names, request.files,
                                                   request.flags, request.application, request.success,
                                                   request.failure, spec));
            return 0;
        }
        if (request.before_run) request.before_run(chosen);
        return run_command(request.command, chosen, request.names, request.files, request.flags, request.application,
                           request.from_event, request.success, request.failure, spec);
    } catch (...) {
        return OSStatusFromCurrentException();
    }
}
