#include "ui/transfer/send_commands_sheet.h"

#include "core/error.h"
#include "core/exception_logging.h"
#include "core/localized_string.h"
#include "engine/browse/name_commands.h"
#include "engine/commands/commands.h"
#include "engine/services/window_glue.h"
#include "engine/window/transfer_window.h"
#include "model/octal_permissions.h"
#include "system/text_utilities.h"
#include "ui/default_button.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/transfer/action_engine.h"
#include "ui/transfer/transfer_window_controller.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cctype>
#include <cstdio>

namespace {

constexpr size_t kLongestLine = 511;

CodedFFname CommandRecord(TransferWindow* tw, const std::string& line)
{
    CodedFFname record;
    strlcpyUTF8(record.name, line.c_str(), sizeof record.name);
    if (tw != nullptr) {
        record.authentication = uint8_t(tw->connection_type);
        record.encrypt = IsDataChannelProtected(tw) ? 1 : 0;
    }
    return record;
}

void Run(TransferWindow* tw, int32_t command, const CodedFFnameList& names, bool checked = true)
{
    NameCommand request;
    request.command = command;
    request.window = tw;
    request.names = &names;
    const int32_t status = ActionEngine().RunNameCommand(request);
    if (checked && status != 0) throw OSError(status);
}

bool StartsWithNoCase(const std::string& line, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i)
        if (i >= line.size() || std::toupper(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    return true;
}

bool IsListingLine(const std::string& line)
{
    if (!StartsWithNoCase(line, "LIST") && !StartsWithNoCase(line, "NLST")) return false;
    return line.size() == 4 || std::isspace(static_cast<unsigned char>(line[4]));
}

// Runs an answer of the sheet or of the password sheet; what escapes is
// reported on the window, which may have gone meanwhile.
void ReportingFailures(uint32_t windowID, const std::function<void(TransferWindow*)>& work)
{
    TransferWindow* tw = TransferWindowFromID(windowID);
    if (tw == nullptr) return;
    try {
        work(tw);
    } catch (...) {
        LogCurrentException();
        if (TransferWindow* still = TransferWindowFromID(windowID))
            ReportCommandError(still, OSStatusFromCurrentException(), std::string());
    }
}

void Name(QWidget* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
}

}  // namespace

std::vector<std::string> CommandLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        if (!line.empty() && line.size() <= kLongestLine) lines.push_back(line);
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            finish();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    finish();
    return lines;
}

std::string UmaskCommandFor(const std::string& permissions)
{
    const std::optional<uint16_t> mode = ParseOctalPermissions(permissions);
    if (!mode) return {};
    const unsigned umask = (*mode ^ 0777u) & 0777u;
    char line[32];
    std::snprintf(line, sizeof line, "SITE UMASK %u%u%u", (umask >> 6) & 7u, (umask >> 3) & 7u, umask & 7u);
    return line;
}

void SendCommandsContinuation(TransferWindow* tw, int kind, const std::string& text)
{
    if (tw == nullptr) return;
    CodedFFnameList names;
    switch (kind) {
    case kSendUploadPermissions: {
        const std::string line = UmaskCommandFor(text);
        if (line.empty()) return;
        CodedFFname record;
        record.SetName(line.c_str());
        names.Append(record);
        Run(tw, cmd_SendCommand, names);
        return;
    }
    case kSendSearch:
        names.Append(CommandRecord(tw, text));
        Run(tw, cmd_Search, names);
        return;
    case kSendOther: {
        const std::vector<std::string> lines = CommandLines(text);
        if (lines.empty()) return;
        for (const std::string& line : lines) names.Append(CommandRecord(tw, line));
        if (lines.size() == 1 && IsListingLine(lines.front())) {
            Run(tw, cmd_ViewFileList, names);
        } else if (lines.size() == 1 && StartsWithNoCase(lines.front(), "USER ")) {
            // The password is asked for first; nothing is sent before.
            const uint32_t id = tw->window_id;
            const std::string userLine = lines.front();
            AskPasswordForCurrentServer(
                tw, GetTransferWindowGlue().CurrentLocationURL(tw), std::string(), std::string(), IsDataChannelProtected(tw), false,
                [id, userLine](const std::string& password) {
                    ReportingFailures(id, [&](TransferWindow* window) {
                        ResendPassContinuation(window, password, userLine);
                    });
                },
                nullptr);
        } else {
            Run(tw, cmd_SendCommand, names);
        }
        return;
    }
    default: return;
    }
}

void ResendPassContinuation(TransferWindow* tw, const std::string& password, const std::string& userLine)
{
    CodedFFnameList names;
    names.Append(CommandRecord(tw, userLine));
    CodedFFname pass = CommandRecord(tw, "PASS ");
    strlcatUTF8(pass.name, password.c_str(), sizeof pass.name);
    names.Append(pass);
    Run(tw, cmd_SendCommand, names, false);
}

void RunSendCommandsSheet(QWidget* window, SendCommandsAnswer answer)
{
    auto* sheet = new QDialog(window);
    Name(sheet, "sendCommandsSheet", QObject::tr("Send FTP Commands"));
    sheet->setWindowTitle(QObject::tr("Send FTP Commands"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(sheet);
    auto* permissions = new QRadioButton(QObject::tr("Set upload permissions:"));
    Name(permissions, "setUploadPermsRadioButton", QObject::tr("Set upload permissions"));
    auto* permissionsField = new QLineEdit;
    Name(permissionsField, "uploadPermsTextField", QObject::tr("Upload permissions"));
    permissionsField->setPlaceholderText("644");
    auto* search = new QRadioButton(QObject::tr("Search:"));
    Name(search, "searchRadioButton", QObject::tr("Search"));
    auto* searchField = new QLineEdit;
    Name(searchField, "searchTextField", QObject::tr("Search text"));
    auto* other = new QRadioButton(QObject::tr("Other commands:"));
    Name(other, "otherRadioButton", QObject::tr("Other commands"));
    // Return adds a line here; the sheet is sent with its button.
    auto* otherField = new QPlainTextEdit;
    Name(otherField, "otherTextField", QObject::tr("Command lines"));
    otherField->setTabChangesFocus(true);
    otherField->setMinimumHeight(90);
    auto* choices = new QButtonGroup(sheet);
    for (QRadioButton* button : {permissions, search, other}) choices->addButton(button);
    other->setChecked(true);
    layout->addWidget(permissions, 0, 0);
    layout->addWidget(permissionsField, 0, 1);
    layout->addWidget(search, 1, 0);
    layout->addWidget(searchField, 1, 1);
    layout->addWidget(other, 2, 0, Qt::AlignTop);
    layout->addWidget(otherField, 2, 1);
    auto* buttons = new QDialogButtonBox;
    QPushButton* help = buttons->addButton(QObject::tr("Help"), QDialogButtonBox::HelpRole);
    Name(help, "helpButton", QObject::tr("Help"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    Name(cancel, "cancelButton", QObject::tr("Cancel"));
    QPushButton* send = buttons->addButton(QObject::tr("Send"), QDialogButtonBox::AcceptRole);
    Name(send, "sendButton", QObject::tr("Send"));
    layout->addWidget(buttons, 3, 0, 1, 2);
    // Return in a one-line field sends; the commands field takes Return
    // as a new line.
    MakeDefaultButton(send);

    // Typing into a choice's field chooses it.
    GuardedConnect(permissionsField, &QLineEdit::textEdited, sheet, [permissions] { permissions->setChecked(true); });
    GuardedConnect(searchField, &QLineEdit::textEdited, sheet, [search] { search->setChecked(true); });
    GuardedConnect(otherField, &QPlainTextEdit::textChanged, sheet, [other, otherField] {
        if (otherField->hasFocus()) other->setChecked(true);
    });
    GuardedConnect(help, &QPushButton::clicked, sheet, [] {
        LudraController::sharedController().displayHelpAnchor("Commands:SendFTPCommands");
    });
    GuardedConnect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->reject(); });
    GuardedConnect(send, &QPushButton::clicked, sheet, [sheet] { sheet->accept(); });
    GuardedConnect(sheet, &QDialog::finished, sheet, [=](int result) {
        if (result != QDialog::Accepted) return;
        int kind = 0;
        std::string text;
        if (permissions->isChecked()) {
            kind = kSendUploadPermissions;
            text = permissionsField->text().toStdString();
        } else if (search->isChecked()) {
            kind = kSendSearch;
            text = searchField->text().toStdString();
        } else if (other->isChecked()) {
            kind = kSendOther;
            text = otherField->toPlainText().toStdString();
        }
        if (kind == 0 || !answer) return;
        // The answer runs once the sheet has gone.
        QTimer::singleShot(0, Guarded([answer, kind, text] { answer(kind, text); }));
    });
    sheet->open();
    otherField->setFocus();
}

void ShowSendCommandsSheet(TransferWindow* tw)
{
    if (tw == nullptr) return;
    const uint32_t id = tw->window_id;
    RunSendCommandsSheet(ControllerOf(tw), [id](int kind, const std::string& text) {
        ReportingFailures(id, [&](TransferWindow* window) { SendCommandsContinuation(window, kind, text); });
    });
}
