// The editor picker and the one-off editor panel as the engine asks for
// them: sheets on the request's transfer window, whose answer reaches the
// engine's handler once.
#include "transfer_window_test_support.h"
#include "ui/ui_test_support.h"

#include "engine/services/editor_picker_services.h"
#include "support/test_home.h"
#include "types/standard_types.h"
#include "ui/editor_picker_window_controller.h"
#include "ui/transfer/editor_picker_glue.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QFileDialog>
#include <QPushButton>

#include <filesystem>
#include <vector>

using namespace transfer_test;

namespace {

namespace fs = std::filesystem;

class EditorPickerGlueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTransferWindows();
        InstallEditorPickerGlue();
        ASSERT_EQ(NewTransferWindow("edit", &tw), 0);
        // A real desktop entry in a scratch folder. Both tests choose it and expect its path back.
        tool = test_support::MakeScratchFolder("apps") / "tool.desktop";
        test_support::WriteFile(tool, "[Desktop Entry]\nType=Application\nName=Tool\nExec=true %F\n");
    }
    // The services are taken out before the windows close, so the glue installed in SetUp doesn't
    // carry over into another test.
    void TearDown() override
    {
        InstallEditorPickerServices(nullptr);
        CloseAll();
    }
    // Each answer is appended, so comparing with a list of one path also proves that the handler
    // ran once. It captures the fixture and must not be called after the test has ended.
    EditorPickerServices::Handler Recording()
    {
        return [this](const Utilities::ApplicationRef& chosen) { handled.push_back(chosen.GetFile().GetPath()); };
    }

    TransferWindow* tw = nullptr;
    fs::path tool;
    std::vector<std::string> handled;
};

TEST_F(EditorPickerGlueTest, ThePickerIsASheetOnTheTransferWindow)
{
    const AbstractType text = AbstractType::TypeForFileName("a.txt", StandardTypes::Data());
    const Utilities::ApplicationRef application(Utilities::FileRef(tool.string(), false));
    GetEditorPickerServices().ShowEditorPickerSheet(tw, {text}, true, application, Recording());
    // The picker is looked up among the children of the request's own window, so one opened
    // without a parent or on another window would not be found.
    auto* picker = ControllerOf(tw)->findChild<EditorPickerWindowController*>("editorPicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    // Showing the sheet must not answer by itself; the application passed in is just the proposal
    // until the button is clicked.
    EXPECT_TRUE(handled.empty());
    picker->editButton()->click();
    // Lets work queued for later turns of the event loop run before the answers are compared, so a
    // late or repeated answer is counted.
    ui_test::RunLaterTurns();
    EXPECT_EQ(handled, std::vector<std::string>{tool.string()});
}

TEST_F(EditorPickerGlueTest, TheOneOffEditorPanelGivesTheChosenApplication)
{
    GetEditorPickerServices().ChooseEditorApplication(tw, Recording());
    auto* panel = ControllerOf(tw)->findChild<QFileDialog*>("chooseEditorPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Choose the application to edit with:");
    // The panel is sent to the file's folder before the file is selected.
    panel->setDirectory(QString::fromStdString(tool.parent_path().string()));
    panel->selectFile(QString::fromStdString(tool.string()));
    // QFileDialog makes done() protected while QDialog has it public, hence the cast. The call is
    // virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    ui_test::RunLaterTurns();
    EXPECT_EQ(handled, std::vector<std::string>{tool.string()});
}

}  // namespace
