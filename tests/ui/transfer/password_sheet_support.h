// The password sheet on a window of its own, for the keyring tests: shows
// the sheet for a server, records which handler ran with what, and saves
// what a person would see.
#pragma once

#include "transfer_window_test_support.h"

#include "model/remote_item_spec.h"
#include "core/text_encoding.h"
#include "support/test_home.h"
#include "ui/transfer/enter_password_window_controller.h"
#include "ui/transfer/sheets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace password_sheet_test {

struct Answer {
    std::optional<std::string> ok;
    bool cancelled = false;
    bool Arrived() const { return ok.has_value() || cancelled; }
};

class SheetHarness {
public:
    SheetHarness()
    {
        transfer_test::EnsureTransferWindows();
        window = std::make_unique<QMainWindow>();
        window->setObjectName("passwordSheetParent");
        window->resize(560, 320);
        window->show();
    }

    static RemoteItemSpec Item(const std::string& url)
    {
        return *RemoteItemSpec::FromURL(url, Utilities::TextEncodingList(Utilities::encodingUTF8), nullptr, {});
    }

    EnterPasswordWindowController* Show(const std::string& initial, bool tryKeychain, bool allowKeychain,
                                        bool encrypted, const RemoteItemSpec& item)
    {
        ShowEnterPasswordSheet(
            window.get(), initial, tryKeychain, allowKeychain, encrypted, std::nullopt, item,
            [this](const std::string& password) { answer.ok = password; }, [this] { answer.cancelled = true; });
        return qobject_cast<EnterPasswordWindowController*>(OpenSheetOf(window.get()));
    }

    // The answer arrives on a later turn, after the sheet has gone.
    bool Press(EnterPasswordWindowController* sheet, const char* button)
    {
        QTest::mouseClick(sheet->findChild<QPushButton*>(button), Qt::LeftButton);
        return QTest::qWaitFor([this] { return answer.Arrived(); }, 10000);
    }

    void Screenshot(const std::string& name)
    {
        QTest::qWait(100);
        const std::filesystem::path folder = test_support::ScreenshotFolder();
        QPixmap picture = window->grab();
        if (QDialog* sheet = OpenSheetOf(window.get())) {
            QPainter painter(&picture);
            painter.drawPixmap((picture.width() - sheet->width()) / 2, 0, sheet->grab());
        }
        picture.save(QString::fromStdString((folder / (name + ".png")).string()));
    }

    std::unique_ptr<QMainWindow> window;
    Answer answer;
};

}  // namespace password_sheet_test
