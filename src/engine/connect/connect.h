// Connecting and logging in: the window's protocol engine, the connect
// states from the engine's prepare step to the server information, the
// answer slot through which sheets hand their answers to those states, and
// the certificates the user accepted.
#pragma once

#include "core/domain_error.h"
#include "model/item_access_spec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TransferWindow;
class IProtocol;
class RemoteItemSpec;

// A new engine for connection_type (SFTP for 3, FTP otherwise) with the
// window's wake callbacks; 0, or -108 with no engine.
int32_t create_protocol(TransferWindow* tw);

// The connect sheet's continuation: fills the window's connection fields
// from the address (a keychain password where one is needed), makes the
// engine and starts connecting; no address: on_cancel. A host, user,
// password or path too long for the record raises paramErr (-50).
void do_connect_cont(TransferWindow* tw, const ItemAccessSpecConstOptionalPtr& item,
                     const std::function<void(const ItemAccessSpecConstOptionalPtr&)>& on_connect,
                     const std::function<void()>& on_cancel);
// The keychain's password for the address's server (any path, the
// default authentication type); empty when none can be read.
std::optional<std::string> FindKeychainPassword(const RemoteItemSpec& spec);
// The host name without trailing bytes that are neither ASCII letters,
// digits nor punctuation; the first byte always stays.
std::string clean_host_name_tail(const std::string& host);

// The answer slot: the sheets' OK and Cancel.
void store_answer(TransferWindow* tw, const std::string& text);
void cancel_answer(TransferWindow* tw);
void empty_answer_slot(TransferWindow* tw);

// The address that the login password sheet names: the server's protocol,
// host, port and user with the window's security options.
std::string login_password_url(TransferWindow* tw, const IProtocol& protocol, const std::string& host, uint16_t port,
                               const std::string& user);
void ask_login_password(TransferWindow* tw, const IProtocol& protocol, const std::string& host, uint16_t port,
                        const std::string& user, const std::string& initial);
void ask_password(TransferWindow* tw, const std::string& initial);
void ask_secure_password(TransferWindow* tw, const std::string& initial);

// Accepted certificates are pinned per host: a trust failure is accepted
// without asking only for the very certificate (its DER bytes) that the
// user accepted for that host; certificate validation is never turned off.
bool IsCertificateAcceptedForHost(const std::string& certificate, const std::string& host);
void AcceptCertificateForHost(const std::string& certificate, const std::string& host);
// The pinned certificate of the host; empty when none was accepted.
std::string AcceptedCertificateForHost(const std::string& host);
void accept_certificate(TransferWindow* tw, const std::string& certificate);
void reject_certificate(TransferWindow* tw);

// "Disconnect" on a security warning of the login: the command ends as
// cancelled and the connection is dropped here and now, before another byte
// goes to the server, whatever the window then does with its close.
void disconnect_after_security_warning(TransferWindow* tw);

// The steps of the connect states.
void step_connecting_ask_pass_first(TransferWindow* tw);  // 4
void step_connecting(TransferWindow* tw);                 // 7
void step_connecting_continued(TransferWindow* tw);       // 8
void step_connecting_ask_secure_pass(TransferWindow* tw); // 2
void step_connecting_ask_cert(TransferWindow* tw);        // 5
void step_connecting_ask_account(TransferWindow* tw);     // 3
void step_sending_account(TransferWindow* tw);            // 148, 149
void step_asking_folder_account(TransferWindow* tw);      // 306, 307
void step_waiting_for_folder(TransferWindow* tw);         // 308, 309
void step_getting_info(TransferWindow* tw);               // 103
void step_connecting_failed(TransferWindow* tw);          // 6
