#include "app/start_up_failure.h"

#include "core/exception_logging.h"
#include "ui/alert_box.h"

#include <QApplication>

#include <cstdio>
#include <string>

namespace app {

int StartUpFailed()
{
    LogCurrentException();
    const ErrorDescription description = DescribeCurrentException();
    std::string text = "Ludra cannot start: " + description.message;
    if (description.explanation) text += " " + *description.explanation;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (qApp != nullptr) {
        try {
            ui_alerts::RunModal(ui_alerts::MakeAlertBox(QMessageBox::Critical, ui_alerts::Text(description.message),
                                                        ui_alerts::Text(description.explanation), std::nullopt,
                                                        ui_alerts::LocalizedButtonTitle("OK"), std::nullopt,
                                                        nullptr));
        } catch (...) {
            // Standard error has the message already.
        }
    }
    return 1;
}

}  // namespace app
