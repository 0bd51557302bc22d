// The Proxy pane: how FTP connections reach their servers (directly, a
// SOCKS gateway or an FTP proxy), the gateway's or proxy's host, port, user
// name and password, and the hosts reached directly. The pane only stores
// the preferences; the protocol engine reads them when it connects.
#include "model/protocol.h"
#include "prefs/preferences_table.h"
#include "protocol/ftp/routes.h"
#include "ui/guarded_connect.h"
#include "ui/menu_helpers.h"
#include "ui/prefs/preferences_window_controller.h"
#include "ui/small_controls.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <cctype>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kSocks4 = 0x400;
constexpr uint16_t kSocks43 = 0x430;
constexpr uint16_t kSocks5 = 0x500;

// White space as the C library's space test classifies it, off both ends.
std::string Trimmed(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(start, end - start);
}

// Digits making a number from 0 to 65535, or nothing.
class PortValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty()) return Acceptable;
        if (input.size() > 5) return Invalid;
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        return input.toUInt() <= 65535 ? Acceptable : Invalid;
    }
};

struct ProxyFields {
    bool host = false, port = false, user = false, password = false, dontProxy = false;
};

// Which fields the stored choice uses. For the FTP proxy types the host and
// port follow the bits of 0xF7, the user name and password those of 0xEB.
ProxyFields EnabledProxyFields()
{
    ProxyFields fields;
    if (UseProxyServer.Get()) {
        const short type = ProxyType.Get();
        if (type < 1 || type > 8) return fields;
        fields.host = fields.port = (0xF7 >> (type - 1)) & 1;
        fields.user = fields.password = (0xEB >> (type - 1)) & 1;
        fields.dontProxy = true;
    } else if (UseSocksGateway.Get()) {
        const uint16_t version = SocksVersion.Get();
        if (version != kSocks4 && version != kSocks43 && version != kSocks5) return fields;
        fields.host = fields.port = fields.user = fields.dontProxy = true;
        fields.password = version == kSocks5;
    }
    return fields;
}

QString PortText(uint16_t port)
{
    return QString::number(port);
}

}  // namespace

QWidget* PreferencesWindowController::buildProxyPane()
{
    auto* pane = new QWidget;
    auto* form = new QFormLayout(pane);
    mProxyTypePopUpButton = popUpButton(new QPushButton, "proxyTypePopUpButton", tr("Proxy type"));
    form->addRow(tr("Connect through:"), mProxyTypePopUpButton);
    struct Item {
        QString title;
        int tag;
    };
    std::vector<Item> items = {{tr("No proxy"), 1}, {tr("SOCKS 4 gateway"), 2}, {tr("SOCKS 4.3 gateway"), 3},
                               {tr("SOCKS 5 gateway"), 4}};
    for (short type = 1; type <= 8; ++type) {
        items.push_back({tr("FTP proxy: %1").arg(ProxyTypeName(type)), type + 4});
    }
    QMenu* menu = mProxyTypePopUpButton->menu();
    for (const Item& item : items) {
        QAction* action = menu->addAction(item.title);
        action->setData(item.tag);
        action->setCheckable(true);
        GuardedConnect(action, &QAction::triggered, this, [this, action, tag = item.tag] {
            Utilities::selectPopUpItem(*mProxyTypePopUpButton, action);
            Attempt([this, tag] { proxyTypeChosen(tag); });
        });
        if (item.tag == 4) menu->addSeparator();
        if (item.tag == 1) menu->addSeparator();
    }

    auto row = [&](QLineEdit*& field, QLabel*& label, const char* name, const QString& title) {
        field = textField(name, title);
        label = new QLabel(title + ":");
        label->setObjectName(QString(name).replace("TextField", "LabelTextField"));
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(mProxyHostnameTextField, mProxyHostnameLabel, "proxyHostnameTextField", tr("Host"));
    row(mProxyPortTextField, mProxyPortLabel, "proxyPortTextField", tr("Port"));
    row(mProxyUsernameTextField, mProxyUsernameLabel, "proxyUsernameTextField", tr("User name"));
    row(mProxyPasswordTextField, mProxyPasswordLabel, "proxyPasswordTextField", tr("Password"));
    row(mProxyDontProxyTextField, mProxyDontProxyLabel, "proxyDontProxyTextField", tr("Connect directly to"));
    mProxyPasswordTextField->setEchoMode(QLineEdit::Password);
    // A keystroke that would make the text no port (a letter, a number
    // above 65535) is refused, so the field always shows the port stored.
    mProxyPortTextField->setValidator(new PortValidator(mProxyPortTextField));
    return pane;
}

void PreferencesWindowController::seedProxyPane()
{
    QString host;
    QString port;
    int tag = 1;
    if (UseSocksGateway.Get()) {
        // Checked before the FTP proxy, so it wins when both are on.
        const uint16_t version = SocksVersion.Get();
        tag = version == kSocks4 ? 2 : version == kSocks5 ? 4 : 3;
        host = QString::fromStdString(SocksGateway.Get());
        const uint16_t gatewayPort = SocksGatewayPort.Get();
        if (!host.isEmpty() && gatewayPort != IProtocol::SOCKS.DefaultPort()) port = PortText(gatewayPort);
    } else if (UseProxyServer.Get()) {
        const short type = ProxyType.Get();
        tag = type >= 1 && type <= 8 ? type + 4 : 9;
        const ProxySpec spec(IProtocol::FTP, ProxyServer.Get());
        host = QString::fromStdString(spec.Host());
        if (!host.isEmpty() && spec.Port() != IProtocol::FTP.DefaultPort()) port = PortText(spec.Port());
    }
    for (QAction* item : mProxyTypePopUpButton->menu()->actions()) {
        if (!item->isSeparator() && item->data().toInt() == tag) Utilities::selectPopUpItem(*mProxyTypePopUpButton, item);
    }
    mProxyHostnameTextField->setText(host);
    mProxyPortTextField->setText(port);
    mProxyUsernameTextField->setText(QString::fromStdString(ProxyUsername.Get()));
    mProxyPasswordTextField->setText(QString::fromStdString(ProxyPassword.Get()));
    mProxyDontProxyTextField->setText(QString::fromStdString(DontProxyList.Get()));
    updateProxyPane();
}

void PreferencesWindowController::updateProxyPane()
{
    const ProxyFields enabled = EnabledProxyFields();
    const std::pair<QLineEdit*, QLabel*> fields[] = {
        {mProxyHostnameTextField, mProxyHostnameLabel}, {mProxyPortTextField, mProxyPortLabel},
        {mProxyUsernameTextField, mProxyUsernameLabel}, {mProxyPasswordTextField, mProxyPasswordLabel},
        {mProxyDontProxyTextField, mProxyDontProxyLabel}};
    const bool flags[] = {enabled.host, enabled.port, enabled.user, enabled.password, enabled.dontProxy};
    for (size_t index = 0; index < std::size(fields); ++index) {
        auto [field, label] = fields[index];
        field->setEnabled(flags[index]);
        makeTextGrey(*label, !flags[index]);
        if (!flags[index]) field->clear();
    }
}

void PreferencesWindowController::proxyTypeChosen(int tag)
{
    if (tag >= 5 && tag <= 12) {
        StorePreference(UseProxyServer, true);
        StorePreference(UseSocksGateway, false);
        StorePreference(ProxyType, short(tag - 4));
        const ProxySpec spec(IProtocol::FTP, ProxyServer.Get());
        mProxyHostnameTextField->setText(QString::fromStdString(spec.Host()));
        mProxyPortTextField->setText(spec.Port() != IProtocol::FTP.DefaultPort() && !spec.Host().empty()
                                         ? PortText(spec.Port())
                                         : QString());
    } else if (tag == 1) {
        StorePreference(UseProxyServer, false);
        StorePreference(UseSocksGateway, false);
    } else if (tag >= 2 && tag <= 4) {
        StorePreference(UseProxyServer, false);
        StorePreference(UseSocksGateway, true);
        StorePreference(SocksVersion, tag == 2 ? kSocks4 : tag == 3 ? kSocks43 : kSocks5);
        const std::string gateway = SocksGateway.Get();
        const uint16_t port = SocksGatewayPort.Get();
        mProxyHostnameTextField->setText(QString::fromStdString(gateway));
        mProxyPortTextField->setText(port != IProtocol::SOCKS.DefaultPort() && !gateway.empty() ? PortText(port)
                                                                                                : QString());
    }
    // The fields the new choice uses come back with the stored texts.
    if (mProxyUsernameTextField->text().isEmpty()) {
        mProxyUsernameTextField->setText(QString::fromStdString(ProxyUsername.Get()));
    }
    if (mProxyPasswordTextField->text().isEmpty()) {
        mProxyPasswordTextField->setText(QString::fromStdString(ProxyPassword.Get()));
    }
    if (mProxyDontProxyTextField->text().isEmpty()) {
        mProxyDontProxyTextField->setText(QString::fromStdString(DontProxyList.Get()));
    }
    updateProxyPane();
}

void PreferencesWindowController::proxyHostnameChanged()
{
    const std::string host = Trimmed(mProxyHostnameTextField->text().toStdString());
    if (UseProxyServer.Get()) {
        const ProxySpec current(IProtocol::FTP, ProxyServer.Get());
        StorePreference(ProxyServer, ProxySpec(IProtocol::FTP, host, current.Port()).Text());
    } else if (UseSocksGateway.Get()) {
        StorePreference(SocksGateway, host);
    }
}

void PreferencesWindowController::proxyPortChanged()
{
    const QString text = mProxyPortTextField->text();
    unsigned port = 0;
    if (!text.isEmpty()) {
        bool number = false;
        port = text.toUInt(&number, 10);
        // Text that is no port leaves the stored port as it is, where
        // keeping 16 bits would store a port nobody typed.
        if (!number || port > 65535) return;
    }
    if (UseProxyServer.Get()) {
        if (port == 0) port = IProtocol::FTP.DefaultPort();
        const ProxySpec current(IProtocol::FTP, ProxyServer.Get());
        StorePreference(ProxyServer, ProxySpec(IProtocol::FTP, current.Host(), uint16_t(port)).Text());
    } else if (UseSocksGateway.Get()) {
        if (port == 0) port = IProtocol::SOCKS.DefaultPort();
        StorePreference(SocksGatewayPort, static_cast<unsigned short>(port));
    }
}

void PreferencesWindowController::proxyUsernameChanged()
{
    StorePreference(ProxyUsername, Trimmed(mProxyUsernameTextField->text().toStdString()));
}
