// Moves files through an FTP engine the way the transfer engine does:
// ftp_retrieve into a buffer until the file is complete, ftp_store_setup and
// then ftp_store with the next piece whenever ftp_can_send allows, ftp_list
// until the listing is complete. Each step is called again only after a
// wake-up (ftp_engine_driver.h), so a missing wake-up shows as a time-out.
#pragma once

#include "ftp_engine_driver.h"

#include "model/coded_ffname_list.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ftp_test {

// Receives each piece of a download.
using Sink = std::function<void(const char* bytes, size_t count)>;
// Fills up to `room` bytes at `offset` of the file; returns how many.
using Source = std::function<size_t(char* bytes, size_t room, int64_t offset)>;

struct DownloadResult {
    DomainError error;
    int64_t total = 0;
    int64_t date = 0;
};

inline constexpr size_t kTransferBufferSize = 256 * 1024;

// The test account of a server of tests/peers, with TLS when it speaks it.
template <class Server>
Login LoginFor(const Server& server)
{
    Login login;
    login.port = server.port();
    login.user = server.account().name;
    login.password = server.account().password;
    if (server.usesTls()) login.authCode = authCode_TLS;
    return login;
}

// A logged-in engine, or null after a test failure.
inline std::unique_ptr<FTP> LoggedIn(const Login& login)
{
    auto engine = MakeEngine();
    const DomainError result = LogIn(*engine, login);
    EXPECT_FALSE(result) << engine->ftp_server_message();
    return result ? nullptr : std::move(engine);
}

inline DownloadResult Download(FTP& engine, const std::string& name, const Sink& sink, int64_t restartOffset = 0,
                               bool binary = true, std::chrono::seconds timeout = std::chrono::seconds(60),
                               size_t room = kTransferBufferSize)
{
    std::vector<char> buffer(room);
    DownloadResult result;
    result.error = Drive(
        [&] {
            int64_t count = int64_t(buffer.size());
            int64_t date = 0;
            bool activity = false;
            const DomainError step = engine.ftp_retrieve(name.c_str(), binary, false, buffer.data(), restartOffset,
                                                         &count, &result.total, &date, &activity, false);
            if (date != 0) result.date = date;
            if (count > 0) sink(buffer.data(), size_t(count));
            return step;
        },
        timeout);
    return result;
}

inline DomainError DownloadToString(FTP& engine, const std::string& name, std::string* contents,
                                    int64_t restartOffset = 0, size_t room = kTransferBufferSize)
{
    return Download(
               engine, name, [&](const char* bytes, size_t count) { contents->append(bytes, count); }, restartOffset,
               true, std::chrono::seconds(60), room)
        .error;
}

// Where Upload reads the file's pieces: into the room the engine lends in
// its send queue (as the transfer engine reads them), into the caller's own
// buffer (which the engine copies), or into each in turn, piece by piece.
enum class Room { lent, own, alternating };

struct UploadOptions {
    bool unique = false;
    bool resume = false;
    int32_t mode = 0;
    int64_t date = 0;
    Room room = Room::alternating;
};

struct UploadResult {
    DomainError error;
    int64_t offset = 0;
    std::string storedName;
    int32_t permissions = 0;
    int64_t date = 0;
};

inline UploadResult Upload(FTP& engine, const std::string& name, int64_t size, const Source& source,
                           const UploadOptions& options = {}, std::chrono::seconds timeout = std::chrono::seconds(60))
{
    UploadResult result;
    result.error = Drive([&] {
        return engine.ftp_store_setup(name.c_str(), true, false, options.unique, options.resume, size, &result.offset);
    });
    if (result.error) return result;
    std::vector<char> buffer(kTransferBufferSize);
    char stored[256] = {};
    int64_t at = result.offset;
    bool lend = options.room != Room::own;
    result.error = Drive(
        [&] {
            // Only what the connection can take now, as the transfer engine does.
            if (at < size && !engine.ftp_can_send()) return kDomainErrorInProgress;
            const size_t room = std::min<size_t>(buffer.size(), size_t(std::max<int64_t>(size - at, 0)));
            char* into = lend && room > 0 ? engine.ftp_store_space(int64_t(room)) : nullptr;
            if (into == nullptr) into = buffer.data();
            if (options.room == Room::alternating) lend = !lend;
            const size_t n = room > 0 ? source(into, room, at) : 0;
            at += int64_t(n);
            return engine.ftp_store(into, int64_t(n), options.mode, at >= size, stored, sizeof stored,
                                    &result.permissions, options.date, &result.date);
        },
        timeout);
    result.storedName = stored;
    return result;
}

inline UploadResult UploadString(FTP& engine, const std::string& name, const std::string& contents,
                                 const UploadOptions& options = {})
{
    return Upload(
        engine, name, int64_t(contents.size()),
        [&](char* bytes, size_t room, int64_t offset) {
            const size_t n = std::min(room, contents.size() - size_t(offset));
            std::copy_n(contents.data() + offset, n, bytes);
            return n;
        },
        options);
}

// ftp_list until the listing is complete, starting again when the engine
// says that the listing style changed.
inline DomainError List(FTP& engine, std::vector<CodedFFname>* entries)
{
    CodedFFnameList list;
    DomainError result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        list.RemoveAll();
        result = Drive([&] { return engine.ftp_list(&list); });
        if (result != ftp_errors::kLongListingRefused) break;
    }
    entries->clear();
    for (int i = 1; i <= list.Count(); ++i) {
        CodedFFname entry;
        list.Get(i, entry);
        entries->push_back(entry);
    }
    return result;
}

inline std::vector<std::string> Names(const std::vector<CodedFFname>& entries)
{
    std::vector<std::string> names;
    for (const CodedFFname& entry : entries)
        if (std::string(entry.name) != "." && std::string(entry.name) != "..") names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ftp_test
