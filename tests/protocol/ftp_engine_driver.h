// What the FTP engine tests share: an engine whose wake-ups run the main
// loop, driving a step function to its final result, and a login.
#pragma once

#include "platform/run_loop.h"
#include "platform/ticks.h"
#include "protocol/ftp/ftp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace ftp_test {

inline void WakeNow(GFTP*, uint32_t)
{
    platform::RunLoop::Main().post([] {});
}

inline void WakeAt(GFTP*, uint32_t tick, uint32_t)
{
    const int64_t wait = static_cast<int32_t>(tick - platform::TickCount());
    platform::RunLoop::Main().addTimer(platform::TicksToDuration(wait > 0 ? wait : 0),
                                       platform::RunLoop::Duration::zero(), [] {});
}

inline void CancelWake(GFTP*, uint32_t) {}

inline std::unique_ptr<FTP> MakeEngine()
{
    auto engine = std::make_unique<FTP>();
    engine->SetCallbacks(WakeNow, WakeAt, CancelWake, 1);
    return engine;
}

// Calls the step after every pass of the main loop until its result is final.
inline DomainError Drive(const std::function<DomainError()>& step,
                         std::chrono::seconds timeout = std::chrono::seconds(30))
{
    DomainError result = kDomainErrorInProgress;
    const bool done = platform::RunLoop::Main().runUntil(
        [&] {
            result = step();
            return !result.IsInProgress();
        },
        timeout);
    if (!done) ADD_FAILURE() << "the step was still in progress after " << timeout.count() << " s";
    return result;
}

struct Login {
    std::string host = "127.0.0.1";
    uint16_t port = 21;
    std::string user;
    std::string password;
    uint8_t authCode = authCode_None;
    bool protectData = true;
    bool validateCertificates = false;
};

// ftp_prepare, then ftp_open; the result of whichever failed, else no error.
inline DomainError LogIn(FTP& engine, const Login& login)
{
    const DomainError prepared =
        Drive([&] { return engine.ftp_prepare(login.host.c_str(), login.authCode, 1, nullptr); });
    if (prepared) return prepared;
    char password[100] = {};
    std::strncpy(password, login.password.c_str(), sizeof password - 1);
    return Drive([&] {
        return engine.ftp_open(login.host.c_str(), login.port, login.user.c_str(), password, login.authCode,
                               login.protectData, login.validateCertificates);
    });
}

}  // namespace ftp_test
