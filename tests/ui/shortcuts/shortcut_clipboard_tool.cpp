// Copies shortcuts to the clipboard of a real display the way a shortcut
// list window does, or pastes what the clipboard holds, for the clipboard
// test's separate runs:
//   shortcut_clipboard_tool copy URL NAME RETRIES [URL NAME RETRIES ...]
//     puts the list window's rows on the clipboard, prints "ready" and
//     serves the clipboard until its standard input ends;
//   shortcut_clipboard_tool paste
//     prints "name|address|retries|id" per pasted shortcut, then "count N".
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "model/shortcut_services.h"
#include "ui/shortcuts/collect_shortcuts.h"
#include "ui/shortcuts/shortcut_list_window_controller.h"
#include "ui/shortcuts/shortcut_wrapper.h"

#include <QApplication>
#include <QClipboard>
#include <QSocketNotifier>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

int Copy(int argc, char** argv)
{
    ShortcutListWindowController window;
    auto list = boost::make_shared<ShortcutCollection>("Copied");
    ShortcutRows rows;
    for (int at = 2; at + 2 < argc; at += 3) {
        const auto location = boost::make_shared<RemoteItemSpec>(
            argv[at], Utilities::TextEncodingList(Utilities::encodingUTF8), SecurityOptionsOptionalPtr(),
            std::vector<const IProtocol*>());
        SessionOptions options;
        options.SetRetryCount(uint32_t(std::stoul(argv[at + 2])));
        list->Append(boost::make_shared<Shortcut>(argv[at + 1], boost::make_shared<ItemAccessSpec>(location, options),
                                                  NewShortcutID()));
        rows.push_back(uint32_t(rows.size()));
    }
    window.populateWithShortcuts(list);
    QGuiApplication::clipboard()->setMimeData(collectShortcutsFromSelection(window, rows, false).release());
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

int Paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const auto pasted = data ? ShortcutArrayWrapper::readFrom(*data) : ShortcutArrayWrapper::wrapperForShortcuts({}, false);
    for (const ShortcutWrapper& wrapper : pasted->shortcuts()) {
        const auto spec = wrapper.shortcut()->GetConstItemAccessSpec();
        std::printf("%s|%s|%u|%s\n", wrapper.shortcut()->GetName().c_str(),
                    spec->GetRemoteItemSpec()->GetURLString(Utilities::encodingUTF8, true, false).c_str(),
                    spec->GetSessionOptions().GetRetryCount(), wrapper.shortcut()->GetID().c_str());
    }
    std::printf("count %zu\n", pasted->shortcuts().size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "copy") return Copy(argc, argv);
    if (mode == "paste") return Paste();
    std::fprintf(stderr, "usage: shortcut_clipboard_tool copy URL NAME RETRIES ... | paste\n");
    return 2;
}
