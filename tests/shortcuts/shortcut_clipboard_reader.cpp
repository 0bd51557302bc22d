// Reads the shortcut clipboard data of a real display (the windows' path:
// QClipboard, then the bytes of the shortcut type) and prints what became of
// it: "name", "url" and "id" lines, or "refused: " and the error's message.
#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "shortcuts/shortcut_conversions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    ScopedExceptionLoggingSuppression quiet;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(kShortcutPasteboardType)) {
        std::printf("no shortcut data\n");
        return 1;
    }
    const QByteArray bytes = data->data(kShortcutPasteboardType);
    try {
        const Utilities::required_ptr<Shortcut> shortcut =
            ShortcutForPasteboardItem(bytes.constData(), size_t(bytes.size()));
        std::printf("name %s\nurl %s\nid %s\n", shortcut->GetName().c_str(),
                    shortcut->GetConstItemAccessSpec()
                        ->GetRemoteItemSpec()
                        ->GetURLString(Utilities::encodingUTF8, true, false)
                        .c_str(),
                    shortcut->GetID().c_str());
    } catch (const Error& error) {
        std::printf("refused: %s\n", error.GetMessage().c_str());
    }
    return 0;
}
