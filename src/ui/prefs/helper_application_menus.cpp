// The two menus of the General pane that show and change which application
// the desktop opens for "ftp" (and "ftps") and for "sftp" addresses.
//
// Applications are desktop entries, and few of those carry a creator code,
// so an application is known by its creator code when it has one and by its
// desktop-file id otherwise; keyed by creator code alone, nearly every
// handler would be left out of the menu.
#include "core/localized_string.h"
#include "model/protocol.h"
#include "platform/bundle.h"
#include "system/application_lookup.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/panel_runners.h"
#include "ui/prefs/pop_up_buttons.h"
#include "ui/prefs/preferences_window_controller.h"

#include <boost/format.hpp>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace {

using Utilities::ApplicationRef;

constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'

// The handlers the desktop did not list for the scheme, kept for the run.
std::vector<ApplicationRef>& OtherHelperApplications(const IProtocol& protocol)
{
    static std::vector<ApplicationRef> ftp;
    static std::vector<ApplicationRef> sftp;
    return &protocol == &IProtocol::SFTP ? sftp : ftp;
}

bool HasCreator(OSType creator)
{
    return creator != 0 && creator != kUnknownCreator;
}

// Creator codes first, in their numeric order; then applications without
// one, by desktop-file id.
using ApplicationKey = std::tuple<bool, OSType, std::string>;

ApplicationKey KeyOf(const ApplicationRef& application)
{
    const OSType creator = application.GetCreator();
    if (HasCreator(creator)) return {false, creator, {}};
    return {true, 0, application.GetBundleIdentifier()};
}

bool Exists(const ApplicationRef& application)
{
    return Utilities::FileRef::TryMake(application.GetFile()).has_value();
}

bool IsThisProgram(const ApplicationRef& application)
{
    return application.GetCreator() == Utilities::kLudraSignature;
}

bool IsDefault(const std::optional<ApplicationRef>& handler, const ApplicationRef& application)
{
    if (!handler) return false;
    if (handler->GetFile() == application.GetFile()) return true;
    return handler->IsSameApplication(application);
}

// This program: its desktop entry when the desktop knows one, else the
// running executable.
std::optional<ApplicationRef> ThisProgram()
{
    if (auto found = Utilities::FindApplicationWithCreator(Utilities::kLudraSignature)) return found;
    const std::filesystem::path executable = platform::ExecutablePath();
    if (executable.empty()) return std::nullopt;
    return ApplicationRef(Utilities::FileRef(executable.string(), true));
}

}  // namespace

void PreferencesWindowController::seedFTPHelperMenu()
{
    populateHelperPopUpButton(*mDefaultFTPApplicationPopUpButton, IProtocol::FTP);
}

void PreferencesWindowController::seedSFTPHelperMenu()
{
    populateHelperPopUpButton(*mDefaultSFTPApplicationPopUpButton, IProtocol::SFTP);
}

void PreferencesWindowController::populateHelperPopUpButton(ProtocolHelperPopUpButton& button,
                                                             const IProtocol& protocol)
{
    QMenu& menu = *button.menu();
    if (menu.isEmpty()) {
        // The two fixed items at the end.
        menu.addSeparator();
        QAction* other = menu.addAction(tr("Other…"));
        other->setObjectName(QString::fromStdString(protocol.URLScheme()) + "HelperOtherItem");
        GuardedConnect(other, &QAction::triggered, this,
                [this, &button, &protocol] { Attempt([&] { defaultHelperOtherChosenFrom(button, protocol); }); });
    }
    std::vector<ApplicationRef>& others = OtherHelperApplications(protocol);
    const std::optional<ApplicationRef> handler =
        &protocol == &IProtocol::SFTP ? Utilities::DefaultSFTPHandler() : Utilities::DefaultFTPHandler();
    const Utilities::MenuAction choose = [this, &protocol](QAction* item) {
        Attempt([&] {
            const Utilities::FileRef file(item->data().toUrl().toLocalFile().toStdString(), false);
            changeHelper(ApplicationRef(file), protocol);
        });
    };

    struct Entry {
        bool duplicate = false;
        ApplicationRef application;
    };
    std::map<ApplicationKey, Entry> listed;
    for (const ApplicationRef& application :
         Utilities::ApplicationsForURL(protocol.URLScheme() + "://", Utilities::kLSRolesViewer)) {
        if (IsThisProgram(application)) continue;
        const ApplicationKey key = KeyOf(application);
        if (!HasCreator(application.GetCreator()) && std::get<2>(key).empty()) continue;
        std::optional<ApplicationRef> chosen;
        if (HasCreator(application.GetCreator())) chosen = Utilities::FindApplicationWithCreator(application.GetCreator());
        const auto [place, added] = listed.insert_or_assign(key, Entry{false, chosen.value_or(application)});
        if (!added) place->second.duplicate = true;
    }

    while (menu.actions().size() > 2) {
        QAction* item = menu.actions().first();
        menu.removeAction(item);
        item->deleteLater();  // it may be the item whose action is running
    }
    QAction* selected = nullptr;
    int index = 0;
    for (const auto& [key, entry] : listed) {
        if (!Exists(entry.application)) continue;
        QAction* item = Utilities::insertItemForApplication(menu, entry.application, this, choose, index++);
        item->setCheckable(true);
        if (entry.duplicate) {
            item->setText(QString::fromStdString(
                (boost::format("%1% (%2%)") % entry.application.GetName() % entry.application.GetVersion()).str()));
        }
        if (selected == nullptr && IsDefault(handler, entry.application)) selected = item;
    }
    menu.insertSeparator(menu.actions().value(0));
    if (const std::optional<ApplicationRef> program = ThisProgram(); program && Exists(*program)) {
        QAction* item = Utilities::insertItemForApplication(menu, *program, this, choose, 0);
        item->setCheckable(true);
        if (handler && (IsThisProgram(*handler) || IsDefault(handler, *program))) selected = item;
    }
    if (handler && selected == nullptr && Exists(*handler)) {
        const bool known = std::any_of(others.begin(), others.end(), [&](const ApplicationRef& other) {
            return other.GetFile() == handler->GetFile();
        });
        if (!known) others.push_back(*handler);
    }
    for (const ApplicationRef& other : others) {
        if (!Exists(other)) continue;
        QAction* item = Utilities::insertItemForApplication(menu, other, this, choose, 0);
        item->setCheckable(true);
        if (IsDefault(handler, other)) selected = item;
    }
    if (selected == nullptr) {
        menu.insertSeparator(menu.actions().value(0));
        auto* none = new QAction(QString::fromStdString(LocalizedString("None Selected", "")), &menu);
        none->setEnabled(false);
        none->setCheckable(true);
        menu.insertAction(menu.actions().value(0), none);
        selected = none;
    }
    Utilities::condenseSeparators(menu);
    Utilities::selectPopUpItem(button, selected);
}

void PreferencesWindowController::changeHelper(const ApplicationRef& application, const IProtocol& protocol)
{
    if (&protocol == &IProtocol::FTP) {
        Utilities::MakeDefaultFTPHandler(application);  // "ftp" and "ftps"
    } else if (&protocol == &IProtocol::SFTP) {
        Utilities::MakeDefaultSFTPHandler(application);
    } else {
        return;
    }
    if (!Exists(application)) return;
    populateHelperPopUpButton(&protocol == &IProtocol::SFTP ? *mDefaultSFTPApplicationPopUpButton
                                                            : *mDefaultFTPApplicationPopUpButton,
                              protocol);
}

void PreferencesWindowController::defaultHelperOtherChosenFrom(ProtocolHelperPopUpButton& button,
                                                                const IProtocol& protocol)
{
    const std::string message =
        (boost::format(LocalizedString("Choose an application for %1%:", "Choose protocol helper sheet: sheet caption; "
                                                                         "%1% = protocol name")) %
         protocol.Name())
            .str();
    QPointer<PreferencesWindowController> self(this);
    ChooseApplicationPanel(this, message, [self, &protocol](Utilities::FileRef chosen) {
        if (self) self->Attempt([&] { self->changeHelper(ApplicationRef(chosen), protocol); });
    });
    // The Other item is never the selected one; the menu shows the handler.
    populateHelperPopUpButton(button, protocol);
}
