#include "ui/shell/about_window.h"

#include "core/exception_logging.h"
#include "platform/bundle.h"
#include "system/application_lookup.h"
#include "ui/guarded_connect.h"
#include "ui/ludra_controller.h"
#include "ui/named_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Set by the first ShowAboutWindow and not reset here, so the widget has to outlive its closings.
AboutWindowController* gInstance = nullptr;

QString InfoText(const char* key)
{
    // A key that the dictionary lacks gives an empty text, which leaves its label blank.
    return QString::fromStdString(platform::Bundle::Main().infoString(key).value_or(""));
}

// Through the desktop's own opener, which starts the mail program or the
// browser free of the signal mask this program runs with; whether one
// opened is not checked.
void OpenOnDesktop(const QUrl& address)
{
    try {
        // Full encoding keeps the "%20" of the mail's subject; the default form of toString would
        // turn it into a plain space.
        Utilities::OpenURL(address.toString(QUrl::FullyEncoded).toStdString());
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace

AboutWindowController* AboutWindowController::Instance() { return gInstance; }

AboutWindowController::AboutWindowController() : QWidget(nullptr, Qt::Window)
{
    setObjectName("aboutWindow");
    setAccessibleName(tr("About Ludra"));
    setWindowTitle(tr("About Ludra"));
    // Closing only hides the window. Were it deleted, gInstance would point to a dead widget at
    // the next ShowAboutWindow.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* icon = Named(new QLabel, "applicationIcon", tr("Ludra icon"));
    // The program's icon; the copy among the resources before the
    // application has one.
    QIcon picture = QApplication::windowIcon();
    if (picture.isNull())
        picture = QIcon(QString::fromStdString((platform::Bundle::Main().resourceFolder() / "images" / "ludra.png").string()));
    icon->setPixmap(picture.pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    // The name is read once, here; FillFields refreshes only the two labels kept as members.
    auto* name = Named(new QLabel(InfoText("CFBundleName")), "applicationNameTextField", tr("Application name"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    mVersion = Named(new QLabel, "versionTextField", tr("Version"));
    mVersion->setAlignment(Qt::AlignCenter);
    mVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mCopyright = Named(new QLabel, "copyrightTextField", tr("Copyright"));
    mCopyright->setAlignment(Qt::AlignCenter);
    mCopyright->setWordWrap(true);

    auto* credits = Named(new QPushButton(tr("Credits")), "creditsButton", tr("Credits"));
    auto* mail = Named(new QPushButton(tr("Email Support")), "emailSupportButton", tr("Email Support"));
    auto* web = Named(new QPushButton(tr("Visit Website")), "visitWebsiteButton", tr("Visit Website"));
    GuardedConnect(credits, &QPushButton::clicked, this, [this] { displayCredits(); });
    GuardedConnect(mail, &QPushButton::clicked, this, [this] { emailSupport(); });
    GuardedConnect(web, &QPushButton::clicked, this, [this] { visitWebsite(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(credits);
    buttons->addWidget(mail);
    buttons->addWidget(web);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(mVersion);
    layout->addWidget(mCopyright);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window takes the layout's size hint and cannot be resized by hand, so it adapts when
    // FillFields puts longer texts in the labels.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutWindowController::FillFields()
{
    const platform::Bundle& bundle = platform::Bundle::Main();
    const QString format =
        QString::fromStdString(bundle.localizedString("Version %@").value_or("Version %@"));
    QString version = format;
    // The format may place the number anywhere: "Version %@" with "2.1" gives "Version 2.1".
    // Without a number the marker still goes, leaving "Version ".
    version.replace("%@", InfoText("com.ludralabs.Ludra.ShortVersionString"));
    mVersion->setText(version);
    mCopyright->setText(InfoText("NSHumanReadableCopyright"));
}

void AboutWindowController::displayCredits() { LudraController::sharedController().displayHelpAnchor("About:Credits"); }

void AboutWindowController::emailSupport()
{
    QUrl mail(QStringLiteral("mailto:") + InfoText("com.ludralabs.Ludra.SupportAddress"));
    mail.setQuery(QStringLiteral("subject=Ludra%20feedback"));
    OpenOnDesktop(mail);
}

void AboutWindowController::visitWebsite() { OpenOnDesktop(QUrl(InfoText("com.ludralabs.Ludra.WebSite"))); }

void ShowAboutWindow()
{
    if (gInstance == nullptr) gInstance = new AboutWindowController;
    gInstance->FillFields();
    gInstance->show();
    gInstance->raise();
    gInstance->activateWindow();
}
