// Editing a remote file in place against vsftpd, with the desktop's
// applications as fixture entries in the test home: the engine downloads
// the file, opens the copy with a scripted editor (the recorder of
// platform/desktop_fixture.h, which writes the copy's path down), watches
// it, and uploads it again after each save. Uploads are counted by the STOR
// commands in the server's protocol log; each test program registers the
// desktop it needs.
#pragma once

#include "core/transcript.h"
#include "engine/browse/name_dialogs.h"
#include "engine/commands/command_flags.h"
#include "engine/commands/commands.h"
#include "engine/files/edit_records.h"
#include "engine/files/window_transfer_data.h"
#include "engine/services/desktop_file_types.h"
#include "engine/services/editor_picker_services.h"
#include "engine/window/engine_clock.h"
#include "engine/window/transfer_window.h"
#include "engine/window/window_states.h"
#include "model/protocol.h"
#include "peers/vsftpd_server.h"
#include "platform/desktop_fixture.h"
#include "platform/run_loop.h"
#include "prefs/preferences_table.h"
#include "support/engine/engine_window_test.h"
#include "support/engine/window_login.h"
#include "support/headless_services.h"
#include "support/test_home.h"
#include "types/type_registry.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

namespace edit_in_place {

namespace fs = std::filesystem;
using namespace test_support;
using namespace WindowState;

// A desktop whose default for text/plain is a scripted editor, "writer".
inline DesktopFixture* TextWriterDesktop()
{
    return new DesktopFixture(
        {
            {"org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Fixture Writer\n"
                                           "Exec=@RECORD@ writer %F\nMimeType=text/plain;\n"},
        },
        "[Default Applications]\ntext/plain=org.example.Writer.desktop\n");
}

inline std::string EntryPath(const std::string& id)
{
    return (DesktopFixture::ApplicationsFolder() / id).string();
}

// The pickers the engine asked for; a test answers them with an
// application, as a person would.
class RecordingPicker : public EditorPickerServices {
public:
    struct Request {
        std::vector<std::string> types;
        Handler handler;
    };
    void ShowEditorPickerSheet(TransferWindow*, const std::vector<AbstractType>& types, bool,
                               const std::optional<Utilities::ApplicationRef>&, Handler handler) override
    {
        Request request;
        for (const AbstractType& type : types) request.types.push_back(type.GetIdentifier());
        request.handler = std::move(handler);
        shown.push_back(std::move(request));
    }
    std::vector<Request> shown;
};

class EditInPlaceFtpTest : public EngineWindowTest {
protected:
    EditInPlaceFtpTest() : EngineWindowTest(false) {}

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        InstallEngineClock(nullptr);
        InstallTransferDataServices(std::make_unique<WindowTransferData>());
        DisableAutoRetry.Set(true);
        AbstractType::Registry::FlushCaches();
        // The desktop's editors, started for real: the fixture's recorder.
        InstallDesktopFileTypeServices();
        auto recording = std::make_unique<RecordingPicker>();
        picker = recording.get();
        InstallEditorPickerServices(std::move(recording));
        server = std::make_unique<test_peers::VsftpdServer>(
            test_peers::FtpServerOptions{.anonymous = false, .localUser = true, .security = test_peers::FtpSecurity::plain});
        // Text files go up in text mode: the server stores its own line ends.
        server->set("ascii_upload_enable", "YES");
        ASSERT_TRUE(server->start());
        auto spec = boost::make_shared<RemoteItemSpec>(IProtocol::FTP, "127.0.0.1", server->port(),
                                                       server->account().name, server->account().password, "",
                                                       nullptr);
        ASSERT_EQ(StartWindowLogin(tw, spec), 0);
        ASSERT_TRUE(RunUntil([&] { return Resting(); }));
        ASSERT_EQ(tw->ludra_state, IDLE);
    }
    void TearDown() override
    {
        clear_edit_records_for_testing();
        InstallEditorPickerServices(nullptr);
        InstallFileTypeServices(nullptr);
        DisableAutoRetry.Set(false);
        EngineWindowTest::TearDown();
        server.reset();
    }

    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        return platform::RunLoop::Main().runUntil(done, limit);
    }
    bool Resting() const
    {
        return tw->ludra_state == IDLE || tw->ludra_state == NOT_CONNECTED || tw->ludra_state == IDLE_DISC;
    }

    // How many STOR commands the server has been sent.
    size_t StorCount() const
    {
        size_t count = 0;
        std::ifstream in(server->folder() / "vsftpd.log");
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"STOR ") != std::string::npos) ++count;
        }
        return count;
    }

    // A file on the server that the test account may replace.
    void PutOnServer(const std::string& name, const std::string& text)
    {
        WriteFile(server->userRoot() / name, text);
        fs::permissions(server->userRoot() / name, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                                      fs::perms::others_exec));
    }

    // Edit with the type's editor, as the window's Edit command asks.
    void StartEdit(const std::string& name)
    {
        CodedFFnameList names;
        CodedFFname entry;
        entry.SetName(name.c_str());
        entry.code = DOC_FF_CODE;
        names.Append(entry);
        run_names_command(cmd_Edit, tw, nullptr, {}, names, cmd_flag::edit_with_type_editor, false, nullptr);
    }

    // The copy the editor with the tag was opened on.
    fs::path OpenedCopy(const std::string& tag)
    {
        const std::optional<std::vector<std::string>> arguments = DesktopFixture::TakeArguments(tag);
        if (!arguments || arguments->size() != 1) {
            ADD_FAILURE() << "the editor " << tag << " was not started on one file";
            return {};
        }
        return arguments->front();
    }

    // Saves with `save`, then runs until the server's file holds `text`
    // after one more STOR and the window rests; the seconds that took.
    double SaveAndWaitForUpload(const std::function<void()>& save, const std::string& name, const std::string& text)
    {
        const size_t before = StorCount();
        const auto start = std::chrono::steady_clock::now();
        ClearTextWindow(GetTranscriptWindow());
        save();
        const bool uploaded = RunUntil([&] {
            std::error_code error;
            return fs::exists(server->userRoot() / name, error) && ReadFile(server->userRoot() / name) == text &&
                   StorCount() == before + 1 && tw->ludra_state == IDLE;
        });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(uploaded) << "the save did not go up: " << StorCount() - before << " STOR, state "
                              << state_name(tw->ludra_state) << "\ntranscript:\n"
                              << TextWindowState(GetTranscriptWindow()).value_or(HeadlessTextWindowState{}).text
                              << "\nengine calls:\n"
                              << ::testing::PrintToString(EngineCalls());
        return took.count();
    }

    // A change that leaves size and date alone (the mode): once its check
    // has run ("unchanged"), every report of the saves before it has been
    // handled, and the STOR count is final.
    void WaitForAnUnchangedCheck(const fs::path& copy)
    {
        ClearTextWindow(GetTranscriptWindow());
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_TRUE(RunUntil([] {
            const auto state = TextWindowState(GetTranscriptWindow());
            return state && state->text.find("temp file size and mod date unchanged") != std::string::npos;
        }));
    }

    std::unique_ptr<test_peers::VsftpdServer> server;
    RecordingPicker* picker = nullptr;
};

}  // namespace edit_in_place
