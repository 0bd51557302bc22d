// Connecting and logging in: the window's protocol engine, the connect
// states from the engine's prepare step to the server information, the
// answer slot through which sheets hand their answers to those states, and
// the certificates the user accepted.
#pragma once

#include "core/domain_error.h"

#include <cstdint>
#include <string>
#include <vector>

struct TransferWindow;
class IProtocol;

// A new engine for connection_type (SFTP for 3, FTP otherwise) with the
// window's wake callbacks; 0, or -108 with no engine.
int32_t create_protocol(TransferWindow* tw);

// The answer slot: the sheets' OK and Cancel.
void store_answer(TransferWindow* tw, const std::string& text);
void cancel_answer(TransferWindow* tw);
void empty_answer_slot(TransferWindow* tw);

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
