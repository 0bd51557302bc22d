// Drives an SFTP engine the way the transfer engine does: calls an operation
// again after each wake-up until it returns a final result, and moves files
// through ftp_retrieve and ftp_store.
#pragma once

#include "platform/run_loop.h"
#include "support/timed_wake.h"
#include "protocol/sftp/sftp.h"

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sftp_test {

// `size` bytes that depend only on the seed.
inline std::string RandomBytes(size_t size, unsigned seed)
{
    // The standard fixes the mt19937 sequence, so one seed gives the same bytes everywhere, and a
    // shorter size gives a prefix of a longer one.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = char(generator());
    return bytes;
}

// What a step that never finishes gives instead of hanging the test.
inline constexpr DomainError kTimedOut{99, 99};

// The wake flag is static, so sessions share it: a wake meant for one also ends another's wait.
class SFTPSession {
public:
    SFTPSession() { engine.SetCallbacks(WakeNow, WakeAt, CancelWake, 0); }

    SFTP engine;

    DomainError Run(const std::function<DomainError()>& step)
    {
        for (;;) {
            // Cleared before the step, not after it, so that a wake arriving while the step runs
            // still ends the wait below.
            Woken() = false;
            const DomainError result = step();
            if (!result.IsInProgress())
                return result;
            // The 20 seconds limit one wait, not the whole operation; a step that keeps being
            // woken may take longer.
            if (!platform::RunLoop::Main().runUntil([] { return Woken(); }, std::chrono::seconds(20)))
                return kTimedOut;
        }
    }

    // ftp_open with a command run in place of ssh.
    DomainError Open(std::vector<std::string> command, const std::string& user = "tester",
                     const std::string& host = "127.0.0.1", uint16_t port = 22)
    {
        engine.SetChildCommand(std::move(command));
        char password[100] = {};
        return Run([&] { return engine.ftp_open(host.c_str(), port, user.c_str(), password, 3, false, false); });
    }

    DomainError Download(const std::string& name, std::string* contents, int64_t resumeOffset = 0,
                         int64_t* size = nullptr)
    {
        std::vector<char> buffer(256 * 1024);
        int64_t fileSize = 0;
        const DomainError result = Run([&] {
            // Goes in as the room in the buffer and is read back as the bytes delivered, so it is
            // set afresh for each call.
            int64_t length = int64_t(buffer.size());
            int64_t date = 0;
            bool progress = false;
            const DomainError step = engine.ftp_retrieve(name.c_str(), true, false, buffer.data(), resumeOffset,
                                                         &length, &fileSize, &date, &progress, false);
            // Appends after in-progress and failed steps too, so a failed download keeps what came
            // before; the caller empties the string first.
            contents->append(buffer.data(), size_t(length));
            return step;
        });
        if (size)
            *size = fileSize;
        return result;
    }

    DomainError Upload(const std::string& name, const std::string& contents, bool unique = false, bool resume = false,
                       std::string* storedName = nullptr, int32_t permissions = 0, int64_t* resumedAt = nullptr,
                       int64_t modificationDate = 0, int64_t* storedDate = nullptr)
    {
        int64_t offset = 0;
        DomainError result = Run([&] {
            return engine.ftp_store_setup(name.c_str(), true, false, unique, resume, int64_t(contents.size()), &offset);
        });
        if (resumedAt)
            *resumedAt = offset;
        if (result)
            return result;
        char stored[256] = {};
        int32_t storedPermissions = 0;
        int64_t date = 0;
        // A resumed upload starts where the setup said: with 10 bytes and an offset of 4, the last
        // 6 are sent.
        size_t at = size_t(offset);
        while (at < contents.size()) {
            if (!engine.ftp_can_send()) {
                if (!WaitForWake())
                    return kTimedOut;
                continue;
            }
            // 100,000 bytes go as 65,536 and then 34,464.
            const size_t chunk = std::min<size_t>(65536, contents.size() - at);
            result = engine.ftp_store(contents.data() + at, int64_t(chunk), permissions, false, stored,
                                      sizeof stored, &storedPermissions, modificationDate, &date);
            // In progress means the chunk was taken whole, so the loop moves past it; a final
            // result here ends the upload with storedName and storedDate untouched.
            if (!result.IsInProgress())
                return result;
            at += chunk;
        }
        // The closing call carries no data and is repeated until final; empty contents come
        // straight here.
        result = Run([&] {
            return engine.ftp_store(nullptr, 0, permissions, true, stored, sizeof stored, &storedPermissions,
                                    modificationDate, &date);
        });
        if (storedName)
            *storedName = stored;
        if (storedDate)
            *storedDate = date;
        return result;
    }

    // Runs the loop until the engine asks to be woken; false after 20 s.
    bool WaitForWake()
    {
        Woken() = false;
        return platform::RunLoop::Main().runUntil([] { return Woken(); }, std::chrono::seconds(20));
    }

private:
    static bool& Woken()
    {
        static bool woken = false;
        return woken;
    }
    static void WakeNow(GFTP*, uint32_t) { Woken() = true; }
    static void WakeAt(GFTP*, uint32_t tick, uint32_t) { test_support::SetFlagAtTick(Woken(), tick); }
    // A cancelled timer may still set the flag, which is harmless: Run just calls the step again,
    // and Upload asks ftp_can_send again.
    static void CancelWake(GFTP*, uint32_t) {}
};

}  // namespace sftp_test
