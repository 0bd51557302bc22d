// Downloads and uploads against vsftpd, proftpd and pure-ftpd on loopback,
// in the clear and with protected (PROT P) data connections that resume the
// control connection's TLS session, in EPSV, PASV and PORT mode: files of
// 0 B, 1 B, 1 MiB and 100 MiB go both ways with equal SHA-256, resumed
// transfers complete the file, unique stores name their file, uploads set
// permissions and dates, and an aborted download leaves the connection
// usable. A protected download whose data connection ends without
// close_notify counts as whole only when a 226 came and every byte of a known
// size arrived; otherwise it fails and hands over what came.
#include "ftp_transfer_session.h"

#include "peers/ftps_cut_control.h"
#include "peers/proftpd_server.h"
#include "peers/pure_ftpd_server.h"
#include "peers/scripted_ftp_server.h"
#include "peers/tls_cut_server.h"
#include "peers/vsftpd_server.h"
#include "core/services_text_window.h"
#include "core/transcript.h"
#include "prefs/preferences_table.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "transport/stream_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>

using test_peers::FtpPeerServer;
using test_peers::FtpSecurity;
using test_peers::FtpServerOptions;
namespace fs = std::filesystem;

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kUnixEpochInMacSeconds = 2082844800;

// The first two are passive, where the server listens for the data connection. In port mode the
// client listens and the server connects. UseMode turns the value into preferences.
enum class Mode { epsv, pasv, port };
enum class Server { vsftpd, proftpd, pureftpd };

// The text serves as more than a trace label: RoundTrips puts it in front of the names it uploads,
// and the follow-up test searches the transcript for it as the command word. So it has to stay the
// exact verb.
const char* Name(Mode mode)
{
    return mode == Mode::epsv ? "EPSV" : mode == Mode::pasv ? "PASV" : "PORT";
}

// The same size and seed give the same bytes again, so a test can recompute what it expects
// instead of keeping a copy. Callers that need two different contents of one size must pass
// different seeds.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; at += 8) {
        const uint64_t word = generator();
        // The last word is cut to what is left: for 13 bytes the loop copies 8 at offset 0 and
        // min(8, 5) = 5 at offset 8. With size 0 the loop body doesn't run and the string stays
        // empty.
        std::memcpy(bytes.data() + at, &word, std::min<size_t>(8, size - at));
    }
    return bytes;
}

// Runs the system's sha256sum through a shell and keeps the first field of its output. The path
// stands in single quotes, so it may hold spaces but no single quote.
std::string Sha256(const fs::path& file)
{
    return test_support::RunCommand("sha256sum '" + file.string() + "' | cut -d' ' -f1").output;
}

// Writes the bytes to a scratch file and digests that with the same command, so the result can be
// compared as text with the digest of a file in a server's folder.
std::string Sha256OfBytes(const std::string& bytes)
{
    const fs::path scratch = test_support::MakeScratchFolder("digest") / "bytes";
    test_support::WriteFile(scratch, bytes);
    return Sha256(scratch);
}

// Returns a server that is configured but not started. Callers put files under its userRoot first
// and then call start themselves.
std::unique_ptr<FtpPeerServer> MakeServer(Server kind, FtpSecurity security)
{
    FtpServerOptions options;
    options.anonymous = kind == Server::pureftpd;  // that harness server starts only with its anonymous folder
    options.localUser = true;
    options.security = security;
    switch (kind) {
    case Server::vsftpd: {
        // Kept as the concrete type up to the return, because set is called on it after
        // construction and has to take effect before the caller starts the server.
        auto server = std::make_unique<test_peers::VsftpdServer>(options);
        // Data connections must resume the control connection's session.
        if (security != FtpSecurity::plain) server->set("require_ssl_reuse", "YES");
        return server;
    }
    case Server::proftpd: return std::make_unique<test_peers::ProftpdServer>(options);
    case Server::pureftpd: return std::make_unique<test_peers::PureFtpdServer>(options);
    }
    // Reached only with a value outside the three enumerators, since each case above returns.
    return nullptr;
}

// The sizes are picked for their edges: nothing at all, less than one random word, and 1,048,576
// bytes, which is four times the 262,144-byte transfer buffer and so needs at least four pieces.
const std::vector<std::pair<std::string, size_t>>& SmallFiles()
{
    static const std::vector<std::pair<std::string, size_t>> files = {
        {"empty.bin", 0}, {"one.bin", 1}, {"mebibyte.bin", size_t(1) << 20}};
    return files;
}

// Holds no members of its own. What its tests share is process-wide: the preferences and the
// transcript window. Its helpers are static and use ASSERT macros, which leave only the function
// they stand in, so a fatal failure in a helper does not by itself end the test that called it.
class FtpTransfers : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::InstallHeadlessServices();
        UseDataConnectionMagic.Set(false);
    }
    // Sets fixed values and does not put back what it found. It also runs after a fatal failure in
    // the test body, so a test that stopped in PORT mode does not leave that mode to the next one.
    void TearDown() override
    {
        UseDataConnectionMagic.Set(true);
        PreferPassiveMode.Set(true);
        PreferEpsv.Set(true);
    }

    // Gives passive and EPSV both on for epsv, passive on and EPSV off for pasv, and both off for
    // port. Callers set the mode before they log in.
    static void UseMode(Mode mode)
    {
        PreferPassiveMode.Set(mode != Mode::port);
        PreferEpsv.Set(mode == Mode::epsv);
    }

    // Null means that the login failed and the failure is already recorded; callers stop with
    // ASSERT_TRUE before they use the engine.
    static std::unique_ptr<FTP> LogIn(const FtpPeerServer& server)
    {
        auto engine = ftp_test::LoggedIn(ftp_test::LoginFor(server));
        if (engine) {
            // A TLS login that silently left its data connections in the clear would still
            // transfer files correctly, so the protection is checked here for each login and not
            // inferred from the results.
            EXPECT_EQ(engine->ftp_data_protected(), server.usesTls());
        }
        return engine;
    }

    // `body` on a fresh login to each server, in the clear and protected, in
    // EPSV and in PASV; `prepare` fills the server's folder before it starts.
    static void OnEachServerInEachPassiveForm(const std::function<void(FtpPeerServer&)>& prepare,
                                              const std::function<void(FtpPeerServer&, FTP&, Mode)>& body)
    {
        // Three servers, each plain and with explicit TLS, make six server instances, and two
        // passive forms on each make twelve runs of the body.
        for (Server kind : {Server::vsftpd, Server::proftpd, Server::pureftpd}) {
            for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
                auto server = MakeServer(kind, security);
                // Called once per server and not once per mode, so the EPSV and PASV runs share
                // one folder. A body that needs the folder as prepared must clear away what it
                // added.
                prepare(*server);
                ASSERT_TRUE(server->start());
                for (Mode mode : {Mode::epsv, Mode::pasv}) {
                    SCOPED_TRACE(server->name() + (server->usesTls() ? " PROT P " : " plain ") + Name(mode));
                    UseMode(mode);
                    auto engine = LogIn(*server);
                    ASSERT_TRUE(engine);
                    // An ASSERT inside the body returns from the body alone, so the loop goes on
                    // with the next mode on the same server.
                    body(*server, *engine, mode);
                }
            }
        }
    }

    // The name and password have to match what the test gave the scripted server with setAccount.
    // No authCode is set, so the session stays in the clear.
    static std::unique_ptr<FTP> LogInAsAnn(const test_peers::ScriptedFtpServer& server)
    {
        ftp_test::Login login;
        login.port = server.port();
        login.user = "ann";
        login.password = "secret-word";
        return ftp_test::LoggedIn(login);
    }

    // Returns the window's whole text and not just what was added since the last call. A caller
    // that wants only its own part notes the size first and cuts there.
    static std::string Transcript() { return test_support::TextWindowState(GetTranscriptWindow())->text; }

    // Every small file down, then up and back down, then resumed both ways,
    // then the folder listed; the server's files are the judge.
    static void RoundTrips(Server kind, FtpSecurity security)
    {
        auto server = MakeServer(kind, security);
        // Seeded with the size, while the uploads further down use the size plus one. The files
        // are written before the start and each mode downloads the same originals.
        for (const auto& [name, size] : SmallFiles())
            test_support::WriteFile(server->userRoot() / name, RandomBytes(size, unsigned(size)));
        ASSERT_TRUE(server->start());
        const fs::path root = server->userRoot();
        for (Mode mode : {Mode::epsv, Mode::pasv, Mode::port}) {
            SCOPED_TRACE(server->name() + (server->usesTls() ? " PROT P " : " plain ") + Name(mode));
            UseMode(mode);
            auto engine = LogIn(*server);
            ASSERT_TRUE(engine);
            char folder[1024] = {};
            ASSERT_FALSE(ftp_test::Drive([&] { return engine->ftp_syst(folder, sizeof folder); }));
            // Keeps the modes' uploads apart in the one folder, as in "EPSV-one.bin" and
            // "PASV-one.bin", and leaves the original files untouched for the modes that follow.
            const std::string prefix = std::string(Name(mode)) + "-";
            for (const auto& [name, size] : SmallFiles()) {
                SCOPED_TRACE(name);
                std::string contents;
                ASSERT_FALSE(ftp_test::DownloadToString(*engine, name, &contents))
                    << engine->ftp_server_message() << Transcript();
                // Compares what the engine delivered with the file on disk, so the engine is not
                // judged by its own reports.
                EXPECT_EQ(Sha256OfBytes(contents), Sha256(root / name));

                // The different seed matters: were the upload equal to the original, fetching or
                // storing the wrong one of the two files could go unnoticed.
                const std::string upload = RandomBytes(size, unsigned(size) + 1);
                const ftp_test::UploadResult stored = ftp_test::UploadString(*engine, prefix + name, upload);
                ASSERT_FALSE(stored.error) << engine->ftp_server_message() << Transcript();
                EXPECT_EQ(Sha256(root / (prefix + name)), Sha256OfBytes(upload));
                std::string back;
                ASSERT_FALSE(ftp_test::DownloadToString(*engine, prefix + name, &back)) << Transcript();
                EXPECT_EQ(Sha256OfBytes(back), Sha256OfBytes(upload));
            }
            // Resumed download: the rest of the file from the offset.
            const fs::path whole = root / "mebibyte.bin";
            std::string tail;
            ASSERT_FALSE(ftp_test::DownloadToString(*engine, "mebibyte.bin", &tail, 1000)) << Transcript();
            // The first 1,000 bytes come from the disk and the other 1,047,576 from the resumed
            // download. A transfer that ignored the offset would make the joined string 1,000
            // bytes too long and change the digest.
            EXPECT_EQ(Sha256OfBytes(test_support::ReadFile(whole).substr(0, 1000) + tail), Sha256(whole));
            // Resumed upload: the server holds the first part; a server that
            // cannot restart gets the whole file.
            const std::string upload = RandomBytes(300'000, 11);
            // Stores 1,000 of the 300,000 bytes as a plain upload, which gives the resumed store
            // below a partial file to find.
            ASSERT_FALSE(ftp_test::UploadString(*engine, prefix + "part.bin", upload.substr(0, 1000)).error);
            ftp_test::UploadOptions resume;
            resume.resume = true;
            // Passes the whole contents again. Upload starts reading at the offset that
            // ftp_store_setup reports, so it sends 299,000 bytes when that is 1000 and all 300,000
            // when it is 0.
            const ftp_test::UploadResult resumed = ftp_test::UploadString(*engine, prefix + "part.bin", upload, resume);
            ASSERT_FALSE(resumed.error) << engine->ftp_server_message() << Transcript();
            EXPECT_TRUE(resumed.offset == 1000 || resumed.offset == 0) << resumed.offset;
            EXPECT_EQ(Sha256(root / (prefix + "part.bin")), Sha256OfBytes(upload));
            // Nothing is left to send.
            EXPECT_EQ(ftp_test::UploadString(*engine, prefix + "part.bin", upload, resume).error,
                      ftp_errors::kUploadSetupFailed);

            std::vector<CodedFFname> entries;
            ASSERT_FALSE(ftp_test::List(*engine, &entries)) << Transcript();
            // Names has dropped "." and ".." and sorted the rest. The folder also holds the
            // uploads of earlier modes, so the test looks for the names it needs instead of
            // comparing the whole list.
            const std::vector<std::string> names = ftp_test::Names(entries);
            for (const auto& [name, size] : SmallFiles()) {
                EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
                EXPECT_NE(std::find(names.begin(), names.end(), prefix + name), names.end()) << name;
            }
            // This loop checks nothing when the entry is absent; the name search above already
            // reports that case.
            for (const CodedFFname& entry : entries) {
                if (std::string(entry.name) == "mebibyte.bin") {
                    EXPECT_EQ(entry.size, int64_t(1) << 20);
                }
            }
            // Each mode has its own login on the same running server, so the session is closed
            // before the next mode opens another.
            EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_quit(); }));
        }
    }
};

// Covers vsftpd in six combinations: plain and TLS, each in three modes. A fatal failure in the
// plain run leaves that RoundTrips call only, so the TLS run still takes place.
TEST_F(FtpTransfers, VsftpdRoundTrips)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) RoundTrips(Server::vsftpd, security);
}

TEST_F(FtpTransfers, ProftpdRoundTrips)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) RoundTrips(Server::proftpd, security);
}

TEST_F(FtpTransfers, PureFtpdRoundTrips)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) RoundTrips(Server::pureftpd, security);
}

// 100 MiB down and up, each mode on one of the servers, in the clear and
// protected.
TEST_F(FtpTransfers, LargeFilesRoundTripInEachMode)
{
    // The 104,857,600 bytes and their digest are made once and shared by all six runs, since
    // generating and hashing them is the same work each time.
    const std::string big = RandomBytes(size_t(100) << 20, 5);
    const std::string digest = Sha256OfBytes(big);
    const std::vector<std::pair<Server, Mode>> cases = {
        {Server::vsftpd, Mode::epsv}, {Server::proftpd, Mode::pasv}, {Server::pureftpd, Mode::port}};
    for (const auto& [kind, mode] : cases) {
        for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
            auto server = MakeServer(kind, security);
            SCOPED_TRACE(server->name() + (server->usesTls() ? " PROT P " : " plain ") + Name(mode));
            ASSERT_TRUE(server->start());
            UseMode(mode);
            // Taken before the login, so a failure message shows this run's commands and replies
            // and not those of the runs before it.
            const size_t transcriptStart = Transcript().size();
            auto engine = LogIn(*server);
            ASSERT_TRUE(engine);
            const DomainError stored = ftp_test::UploadString(*engine, "big.bin", big).error;
            ASSERT_FALSE(stored) << stored.GetDomain() << "," << stored.GetCode() << " "
                                 << engine->ftp_server_message() << "\n"
                                 << Transcript().substr(transcriptStart);
            EXPECT_EQ(Sha256(server->userRoot() / "big.bin"), digest);
            std::string back;
            // Reserving the full size avoids repeated growing and copying while the pieces are
            // appended.
            back.reserve(big.size());
            const DomainError fetched = ftp_test::DownloadToString(*engine, "big.bin", &back);
            ASSERT_FALSE(fetched) << fetched.GetDomain() << "," << fetched.GetCode() << " "
                                  << engine->ftp_server_message() << "\n"
                                  << Transcript().substr(transcriptStart);
            EXPECT_EQ(back.size(), big.size());
            // Written as EXPECT_TRUE on a comparison because EXPECT_EQ would print both strings on
            // failure, 100 MiB each. The size check before it tells a short file from a damaged
            // one.
            EXPECT_TRUE(back == big);
        }
    }
}

// Asks for the same name twice with different contents. Each store must report a name whose file
// holds that store's text, and the two names must differ, so the second store cannot have
// overwritten the first.
TEST_F(FtpTransfers, UniqueStoresReportTheNameTheServerChose)
{
    for (Server kind : {Server::vsftpd, Server::proftpd}) {
        auto server = MakeServer(kind, FtpSecurity::plain);
        SCOPED_TRACE(server->name());
        ASSERT_TRUE(server->start());
        auto engine = LogIn(*server);
        ASSERT_TRUE(engine);
        ftp_test::UploadOptions unique;
        unique.unique = true;
        std::set<std::string> names;
        for (const char* contents : {"first", "second"}) {
            const ftp_test::UploadResult stored = ftp_test::UploadString(*engine, "report.txt", contents, unique);
            ASSERT_FALSE(stored.error) << Transcript();
            // Fatal because an empty name would make the path in the next check the folder itself.
            ASSERT_FALSE(stored.storedName.empty()) << Transcript();
            EXPECT_EQ(test_support::ReadFile(server->userRoot() / stored.storedName), contents);
            names.insert(stored.storedName);
        }
        EXPECT_EQ(names.size(), 2u);
    }
}

TEST_F(FtpTransfers, UploadSetsPermissionsAndDateAndReportsThem)
{
    auto server = MakeServer(Server::vsftpd, FtpSecurity::plain);
    ASSERT_TRUE(server->start());
    auto engine = LogIn(*server);
    ASSERT_TRUE(engine);
    ftp_test::UploadOptions options;
    // The permission bits travel with a flag that marks them as present, and the result is
    // expected in the same form, flag included.
    options.mode = int32_t(kCodedPermissionsValid | 0640);
    // Comes to 3,682,844,800, which is more than a signed 32-bit integer can hold (2,147,483,647),
    // so the date has to stay 64 bits wide on its way through.
    options.date = kUnixEpochInMacSeconds + 1'600'000'000;  // 13 September 2020
    const ftp_test::UploadResult stored = ftp_test::UploadString(*engine, "dated.txt", "text", options);
    ASSERT_FALSE(stored.error) << Transcript();
    EXPECT_EQ(uint32_t(stored.permissions), kCodedPermissionsValid | 0640);
    EXPECT_EQ(stored.date, options.date);
    // Looks at the server's file directly, because the engine's reported values alone would not
    // prove that the server applied them. The file system counts from 1970, so the time is
    // compared without the 1904 offset.
    struct stat facts {};
    ASSERT_EQ(stat((server->userRoot() / "dated.txt").c_str(), &facts), 0);
    // The mask removes the file-type bits that st_mode also carries.
    EXPECT_EQ(facts.st_mode & 0777, 0640u);
    EXPECT_EQ(int64_t(facts.st_mtime), 1'600'000'000);
}

// With the listing's size given, a download sends its passive-mode command
// with "MDTM" and "SIZE": on every server, in the clear and protected, in
// each passive form, the files arrive whole one after the other.
TEST_F(FtpTransfers, ListedDownloadsAskForTheDataConnectionWithTheDateAndSize)
{
    OnEachServerInEachPassiveForm(
        [](FtpPeerServer& server) {
            for (const auto& [name, size] : SmallFiles())
                test_support::WriteFile(server.userRoot() / name, RandomBytes(size, unsigned(size) + 1));
        },
        [](FtpPeerServer&, FTP& engine, Mode) {
            for (const auto& [name, size] : SmallFiles()) {
                SCOPED_TRACE(name);
                std::vector<char> buffer(ftp_test::kTransferBufferSize);
                std::string contents;
                // Calls ftp_retrieve itself because ftp_test::Download starts its total at 0 and
                // offers no way to pass a size in.
                const DomainError result = ftp_test::Drive([&] {
                    int64_t count = int64_t(buffer.size());
                    // Set afresh on each step, as is count, which goes in as the room in the
                    // buffer and comes back as the number of bytes delivered.
                    int64_t total = int64_t(size);  // as the listing gave it
                    int64_t date = 0;
                    bool activity = false;
                    const DomainError step = engine.ftp_retrieve(name.c_str(), true, false, buffer.data(), 0, &count,
                                                                 &total, &date, &activity, false);
                    if (count > 0) contents.append(buffer.data(), size_t(count));
                    return step;
                });
                ASSERT_FALSE(result) << engine.ftp_server_message() << Transcript();
                // Built again from the same size and seed that the prepare step used, so no copy
                // of the files is kept.
                EXPECT_EQ(contents, RandomBytes(size, unsigned(size) + 1));
                // Commands sent together bring several replies. All must have been read when the
                // download reports its end, or the next file would take a leftover reply for its
                // own.
                EXPECT_EQ(engine.RepliesOutstanding(), 0);
            }
            EXPECT_FALSE(ftp_test::Drive([&] { return engine.ftp_quit(); }));
        });
}

// From the second upload on, the permissions, the date and the facts are
// sent together: every file still gets its own, and reports them.
TEST_F(FtpTransfers, SuccessiveUploadsEachGetTheirPermissionsAndDate)
{
    for (Server kind : {Server::vsftpd, Server::proftpd, Server::pureftpd}) {
        SCOPED_TRACE(int(kind));
        auto server = MakeServer(kind, FtpSecurity::plain);
        ASSERT_TRUE(server->start());
        auto engine = LogIn(*server);
        ASSERT_TRUE(engine);
        // The three modes and the three dates all differ, so a value carried over from the
        // previous upload, or a reply matched to the wrong file, fails the check. Each file's
        // contents are its own name.
        const struct {
            const char* name;
            uint32_t mode;
            int64_t unixDate;
        } files[] = {{"a.txt", 0640, 1'600'000'000}, {"b.txt", 0604, 1'500'000'000}, {"c.txt", 0600, 1'400'000'000}};
        for (const auto& file : files) {
            SCOPED_TRACE(file.name);
            ftp_test::UploadOptions options;
            options.mode = int32_t(kCodedPermissionsValid | file.mode);
            options.date = kUnixEpochInMacSeconds + file.unixDate;
            const ftp_test::UploadResult stored = ftp_test::UploadString(*engine, file.name, file.name, options);
            ASSERT_FALSE(stored.error) << Transcript();
            EXPECT_EQ(uint32_t(stored.permissions), kCodedPermissionsValid | file.mode);
            EXPECT_EQ(stored.date, options.date);
            struct stat facts {};
            ASSERT_EQ(stat((server->userRoot() / file.name).c_str(), &facts), 0);
            EXPECT_EQ(facts.st_mode & 0777, file.mode);
            EXPECT_EQ(int64_t(facts.st_mtime), file.unixDate);
            // No following upload is announced with ftp_store_next here, so nothing may be left
            // open. With an announcement one reply does stay outstanding, as the next test shows.
            EXPECT_EQ(engine->RepliesOutstanding(), 0);
        }
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_quit(); }));
    }
}

// An upload told the next one's name sends that upload's passive-mode
// command with its follow-ups, and the next upload opens its data connection
// from that reply. Whatever else comes next instead (another name, a
// listing, a download, the end of the session) finds the replies in step:
// the passive reply nobody took is read and dropped.
TEST_F(FtpTransfers, TheNextUploadsDataConnectionIsAskedForWithTheFollowUps)
{
    OnEachServerInEachPassiveForm(
        [](FtpPeerServer& server) { test_support::WriteFile(server.userRoot() / "there.txt", "already there\n"); },
        [](FtpPeerServer& server, FTP& engine, Mode mode) {
            // Announces the next name first, since the engine needs it by the time it sends this
            // upload's follow-ups. The contents come from the name, so a file stored under the
            // wrong name is noticed.
            const auto upload = [&](const std::string& name, const std::string& next) {
                engine.ftp_store_next(next.c_str());
                const ftp_test::UploadResult stored = ftp_test::UploadString(engine, name, name + " bytes\n");
                EXPECT_FALSE(stored.error) << engine.ftp_server_message() << Transcript();
                EXPECT_EQ(test_support::ReadFile(server.userRoot() / name), name + " bytes\n");
            };
            const std::string passive = Name(mode);
            // The first upload finds the fact command; from the second on
            // the follow-ups go out together, the next passive command with them.
            upload("a.txt", "b.txt");
            upload("b.txt", "c.txt");
            std::string shown = Transcript();  // its printable characters: the commands sent together are adjacent
            std::erase_if(shown, [](char c) { return c < ' ' || (c & 0x80) != 0; });
            // In EPSV mode the text searched for is "T b.txtEPSV": dropping the line ends joins
            // "STAT b.txt" or "MLST b.txt" to the command after it, and the shared final T matches
            // either one.
            EXPECT_NE(shown.find("T b.txt" + passive), std::string::npos) << shown;  // after "STAT"/"MLST b.txt"
            // Has to be checked before c.txt is uploaded, because that upload uses up the reply.
            EXPECT_EQ(engine.RepliesOutstanding(), 1);  // the passive reply, for c.txt
            upload("c.txt", "d.txt");
            // The passive reply was requested for d.txt, so it is pending when a different name
            // arrives. The same situation follows with a listing, a download and the quit, each
            // after an upload that announced another file.
            upload("e.txt", "f.txt");  // not the one announced
            std::vector<CodedFFname> entries;
            ASSERT_FALSE(ftp_test::List(engine, &entries)) << Transcript();
            // Compares the whole folder, so a file left by the previous mode would fail here. It
            // also shows that announcing d.txt and f.txt created neither file.
            EXPECT_EQ(ftp_test::Names(entries),
                      (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "e.txt", "there.txt"}));
            upload("f.txt", "g.txt");
            std::string back;
            ASSERT_FALSE(ftp_test::DownloadToString(engine, "there.txt", &back)) << Transcript();
            EXPECT_EQ(back, "already there\n");
            upload("g.txt", "h.txt");
            EXPECT_FALSE(ftp_test::Drive([&] { return engine.ftp_quit(); })) << Transcript();
            // The announcement of h.txt may have left a passive reply pending, and the quit has to
            // read past it to reach its own.
            EXPECT_EQ(engine.RepliesOutstanding(), 0);
            // Removes what this run stored, so the PASV run on the same server finds only
            // there.txt again.
            for (const char* name : {"a.txt", "b.txt", "c.txt", "e.txt", "f.txt", "g.txt"})
                fs::remove(server.userRoot() / name);
        });
}

// The setup is called directly and not through Drive, so the error must come from the very first
// call, with no waiting for a server reply.
TEST_F(FtpTransfers, StoreArgumentsThatCannotGoTogetherSendNothing)
{
    auto server = MakeServer(Server::vsftpd, FtpSecurity::plain);
    ASSERT_TRUE(server->start());
    auto engine = LogIn(*server);
    ASSERT_TRUE(engine);
    int64_t offset = 0;
    const DomainError parameterError{kErrorDomainMacOS, -50};
    // Unique together with resume. The next two calls keep resume on and unique off, and change
    // the second and then the third argument instead.
    EXPECT_EQ(engine->ftp_store_setup("a", true, false, true, true, 10, &offset), parameterError);
    EXPECT_EQ(engine->ftp_store_setup("a", false, false, false, true, 10, &offset), parameterError);
    EXPECT_EQ(engine->ftp_store_setup("a", true, true, false, true, 10, &offset), parameterError);
    EXPECT_FALSE(fs::exists(server->userRoot() / "a"));
}

// The file has five bytes and the restart offset is 5, so nothing remains to fetch. The result
// must be success with no bytes, and the transcript must show that no RETR was sent for the file.
TEST_F(FtpTransfers, DownloadThatEndsAtTheRestartOffsetOpensNoDataConnection)
{
    auto server = MakeServer(Server::vsftpd, FtpSecurity::plain);
    test_support::WriteFile(server->userRoot() / "done.bin", "12345");
    ASSERT_TRUE(server->start());
    auto engine = LogIn(*server);
    ASSERT_TRUE(engine);
    std::string nothing;
    EXPECT_FALSE(ftp_test::DownloadToString(*engine, "done.bin", &nothing, 5));
    EXPECT_EQ(nothing, "");
    EXPECT_EQ(Transcript().find("RETR done.bin"), std::string::npos);
}

TEST_F(FtpTransfers, MissingFileIsAnError)
{
    auto server = MakeServer(Server::vsftpd, FtpSecurity::plain);
    ASSERT_TRUE(server->start());
    auto engine = LogIn(*server);
    ASSERT_TRUE(engine);
    std::string nothing;
    const DomainError result = ftp_test::DownloadToString(*engine, "missing.bin", &nothing);
    EXPECT_TRUE(result);
    // The error has to be a final one. A result still in progress would mean that the refusal
    // never ended the download.
    EXPECT_FALSE(result.IsInProgress());
    // The connection goes on.
    EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
}

// The wording after the code counts as well as the code: the four 550 replies lead to three
// different errors. "No such file" is expected as kUnexpectedReply, unlike the longer text about a
// file that cannot be found.
TEST_F(FtpTransfers, RefusedDownloadsGiveTheirErrors)
{
    struct Case {
        const char* reply;
        DomainError expected;
    };
    const Case cases[] = {
        {"550 data.bin: Permission denied", ftp_errors::kPermissionDenied},
        {"550 The system cannot find the file specified.", ftp_errors::kNoSuchItem},
        {"550 data.bin: No such file", ftp_errors::kUnexpectedReply},
        {"550 Failed to open file.", ftp_errors::kUnexpectedReply},
        {"450 data.bin: busy", ftp_errors::kTransferRefusedForNow},
        {"553 Could not create file.", ftp_errors::kUnexpectedReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        test_peers::ScriptedFtpServer server;
        server.setAccount("ann", "secret-word");
        // The scripted reply takes the place of the server's own answer to RETR. The file does
        // exist, so the error can only come from the reply.
        server.setReply("RETR", {c.reply});
        test_support::WriteFile(server.root() / "data.bin", "data");
        ASSERT_TRUE(server.start());
        auto engine = LogInAsAnn(server);
        ASSERT_TRUE(engine);
        std::string nothing;
        EXPECT_EQ(ftp_test::DownloadToString(*engine, "data.bin", &nothing), c.expected) << Transcript();
        // A refused transfer must not cost the session: the control connection still has to answer
        // a command of its own.
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    }
}

// One server sends the file straight to the other: "PASV" on the source,
// "PORT" with its address on the target, then the two transfer commands.
TEST_F(FtpTransfers, ServerToServerCopy)
{
    auto source = MakeServer(Server::vsftpd, FtpSecurity::plain);
    auto target = MakeServer(Server::vsftpd, FtpSecurity::plain);
    const std::string contents = RandomBytes(300'000, 9);
    test_support::WriteFile(source->userRoot() / "copy.bin", contents);
    ASSERT_TRUE(source->start());
    ASSERT_TRUE(target->start());
    auto from = LogIn(*source);
    auto to = LogIn(*target);
    ASSERT_TRUE(from && to);
    ASSERT_FALSE(ftp_test::Drive([&] { return from->ftp_set_mode(true, false); }));
    ASSERT_FALSE(ftp_test::Drive([&] { return to->ftp_set_mode(true, false); }));
    uint32_t address = 0;
    uint16_t port = 0;
    // This has to come first, because the address and port the source now listens on are what the
    // target is given in the next step.
    ASSERT_FALSE(ftp_test::Drive([&] { return from->ftp_pasv(&address, &port); }));
    ASSERT_FALSE(ftp_test::Drive([&] { return to->ftp_set_port(address, port); }));
    char sent[256] = {};
    char stored[256] = {};
    DomainError retrieved = kDomainErrorInProgress;
    DomainError store = kDomainErrorInProgress;
    // Advances both sides from one loop, since neither transfer can finish without the other.
    // Drive's own result is not used; each side's outcome is kept in its variable, and a side that
    // has finished is not called again.
    ftp_test::Drive([&] {
        if (store.IsInProgress()) store = to->ftp_xfer(false, "copy.bin", false, stored, sizeof stored);
        if (retrieved.IsInProgress()) retrieved = from->ftp_xfer(true, "copy.bin", false, sent, sizeof sent);
        return store.IsInProgress() || retrieved.IsInProgress() ? kDomainErrorInProgress : DomainError();
    });
    EXPECT_FALSE(store) << Transcript();
    EXPECT_FALSE(retrieved) << Transcript();
    EXPECT_EQ(test_support::ReadFile(target->userRoot() / "copy.bin"), contents);
    // Neither connection owes a reply.
    EXPECT_FALSE(ftp_test::Drive([&] { return from->ftp_noop(); }));
    EXPECT_FALSE(ftp_test::Drive([&] { return to->ftp_noop(); }));
}

// A caller whose buffer is smaller than what the data connection holds when
// the server ends it gets every byte, over as many calls as it takes.
TEST_F(FtpTransfers, DownloadsIntoASmallBufferArriveWhole)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        auto server = MakeServer(Server::vsftpd, security);
        SCOPED_TRACE(server->usesTls() ? "PROT P" : "plain");
        const std::string contents = RandomBytes(size_t(4) << 20, 11);
        test_support::WriteFile(server->userRoot() / "data.bin", contents);
        ASSERT_TRUE(server->start());
        auto engine = LogIn(*server);
        ASSERT_TRUE(engine);
        // The 4,194,304 bytes need at least 1,024 calls with the small room and at least 32 with
        // the larger one. Both are below the 262,144 bytes that the other downloads offer.
        for (const size_t room : {size_t(4096), size_t(131072)}) {
            std::string back;
            ASSERT_FALSE(ftp_test::DownloadToString(*engine, "data.bin", &back, 0, room)) << Transcript();
            EXPECT_EQ(back.size(), contents.size()) << room;
            EXPECT_TRUE(back == contents) << room;
        }
    }
}

TEST_F(FtpTransfers, AbortInTheMiddleOfADownloadLeavesTheConnectionUsable)
{
    for (FtpSecurity security : {FtpSecurity::plain, FtpSecurity::explicitTls}) {
        auto server = MakeServer(Server::vsftpd, security);
        SCOPED_TRACE(server->usesTls() ? "PROT P" : "plain");
        // Much larger than the 1 MiB after which the test stops, so the transfer is still well
        // under way when the abort comes.
        const std::string big = RandomBytes(size_t(64) << 20, 7);
        test_support::WriteFile(server->userRoot() / "big.bin", big);
        test_support::WriteFile(server->userRoot() / "small.bin", "small");
        ASSERT_TRUE(server->start());
        auto engine = LogIn(*server);
        ASSERT_TRUE(engine);
        std::vector<char> buffer(65536);
        int64_t received = 0;
        int64_t total = 0;
        // Some data first, then the abort in place of the next call.
        const DomainError partial = ftp_test::Drive([&] {
            int64_t count = int64_t(buffer.size());
            const DomainError step = engine->ftp_retrieve("big.bin", true, false, buffer.data(), 0, &count, &total,
                                                          nullptr, nullptr, false);
            received += count;
            // Returning success makes Drive stop while the engine is still in mid-transfer. With
            // 65,536 bytes per call this takes at least 16 calls. A step that fails or completes
            // earlier is passed on unchanged.
            return step.IsInProgress() && received >= (1 << 20) ? DomainError() : step;
        });
        ASSERT_FALSE(partial) << Transcript();
        // Guards the premise: had the whole file arrived, the abort below would test nothing.
        ASSERT_LT(received, int64_t(big.size()));
        EXPECT_EQ(total, int64_t(big.size()));
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_abort(); })) << Transcript();
        // The abort must collect every reply that is still due, or the next download would read
        // one of them as its own.
        EXPECT_EQ(engine->RepliesOutstanding(), 0);
        std::string small;
        EXPECT_FALSE(ftp_test::DownloadToString(*engine, "small.bin", &small)) << Transcript();
        EXPECT_EQ(small, "small");
        EXPECT_FALSE(ftp_test::Drive([&] { return engine->ftp_noop(); }));
    }
}

TEST_F(FtpTransfers, AProtectedDownloadCutWithoutCloseNotifyFailsAndKeepsWhatCame)
{
    test_peers::TestCertificate certificate;
    ASSERT_TRUE(test_peers::MakeTestCertificate(test_support::MakeScratchFolder("certificate"),
                                                "DNS:localhost,IP:127.0.0.1", certificate));
    // The number of bytes the data server sends in each case. Whether that is the whole file
    // depends only on what the control server answers about the size.
    constexpr int64_t kSent = 100000;
    // With 200,000 announced, half is missing and the cut is an error. With 100,000 announced,
    // nothing is missing and the same cut is accepted. With no size, the ending alone decides:
    // close_notify succeeds and a cut fails.
    const struct {
        const char* what;
        const char* sizeReply;
        test_peers::TLSEnding ending;
        DomainError expected;
    } cases[] = {
        {"cut mid-file, size known", "213 200000", test_peers::TLSEnding::cut, ftp_errors::kTransferRefusedForNow},
        {"cut, size unknown", "550 No size here", test_peers::TLSEnding::cut, ftp_errors::kTransferRefusedForNow},
        {"cut after every byte of the size", "213 100000", test_peers::TLSEnding::cut, {}},
        {"close_notify, size unknown", "550 No size here", test_peers::TLSEnding::closeNotify, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Started before the control server, which needs its port to direct the client there. The
        // engine is declared after both and is therefore destroyed before them.
        test_peers::TLSCutServer data(certificate, "1.3", kSent, c.ending);
        ASSERT_TRUE(data.start());
        test_peers::FtpsCutControl control(certificate, data.port(), c.sizeReply);
        ASSERT_TRUE(control.start());
        ftp_test::Login login;
        login.port = control.port();
        login.user = "cut";
        login.password = "cut-pw";
        login.authCode = authCode_TLS;
        const std::unique_ptr<FTP> engine = ftp_test::LoggedIn(login);
        ASSERT_TRUE(engine);
        // Without protection there would be no close_notify to leave out, and the cases would not
        // test what they name.
        ASSERT_TRUE(engine->ftp_data_protected());
        std::string contents;
        EXPECT_EQ(ftp_test::DownloadToString(*engine, "file.bin", &contents), c.expected)
            << engine->ftp_server_message();
        // Checked in the failing cases too: the error must not hold back or discard the bytes that
        // had already arrived.
        EXPECT_EQ(contents, std::string(size_t(kSent), 'x'));
    }
}

}  // namespace
