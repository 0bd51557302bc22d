#include "ui/icon.h"

#include "core/error.h"
#include "core/throw_with_backtrace.h"
#include "platform/bundle.h"
#include "platform/desktop_apps.h"
#include "system/application_ref.h"
#include "system/file_ref.h"
#include "system/file_status.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>

#include <map>

#include <stdexcept>

namespace Utilities {

namespace {

// No image of that name in the bundle: the null test's code when the
// platform reports nothing more precise (memFullErr).
constexpr int32_t kMissingResourceStatus = -108;

QString LocalPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Outside a desktop session (a bare X server, a window manager without a
// platform theme) no icon theme is chosen, or only the default one, which
// holds no icons of file types: every row would show the same page. An
// installed full theme stands in then, once, before the first icon is
// looked up.
void ChooseIconThemeOutsideDesktop()
{
    static const bool chosen = [] {
        const QString current = QIcon::themeName();
        if (!current.isEmpty() && current != QLatin1String("hicolor")) return false;
        const QString standIn = QStringLiteral("Adwaita");
        // Where themes are installed: the toolkit's own folders, and the
        // desktop's data folders, which a platform without a theme of its
        // own does not search.
        QStringList folders = QIcon::themeSearchPaths();
        for (const QString& data : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"), QStandardPaths::LocateDirectory))
            if (!folders.contains(data)) folders.append(data);
        for (const QString& folder : folders) {
            if (QFileInfo::exists(folder + '/' + standIn + QStringLiteral("/index.theme"))) {
                if (!QIcon::themeSearchPaths().contains(folder))
                    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << folder);
                QIcon::setThemeName(standIn);
                return true;
            }
        }
        return false;
    }();
    (void)chosen;
}

bool HasThemeIcon(const QString& name)
{
    ChooseIconThemeOutsideDesktop();
    return QIcon::hasThemeIcon(name);
}

bool IsFolderIconName(const std::string& name)
{
    return name == "folder" || name == "inode-directory";
}

// A theme icon, or the style's standard icon of its kind when the current
// theme has none of that name.
QIcon ThemeIcon(const std::string& name)
{
    const QString themeName = QString::fromStdString(name);
    if (HasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    return StandardIcon(IsFolderIconName(name) ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

// A badge named by theme or as a program image (a composition keeps only
// the badge's name): the program's own image first, as the program's
// images are few and named on purpose; nothing when neither exists.
QIcon BadgeIcon(const std::string& name)
{
    if (platform::Bundle::Main().resourcePath(name, "png", "images")) return LoadBundleImage(name);
    const QString themeName = QString::fromStdString(name);
    return HasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : QIcon();
}

class CompositeIconEngine final : public QIconEngine {
public:
    CompositeIconEngine(QIcon background, QIcon badge) : mBackground(std::move(background)), mBadge(std::move(badge))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        mBackground.paint(painter, rect, Qt::AlignCenter, mode, state);
        const int width = rect.width() / 2, height = rect.height() / 2;
        const QRect corner(rect.right() + 1 - width, rect.bottom() + 1 - height, width, height);
        mBadge.paint(painter, corner, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return mBackground.isNull() ? size : mBackground.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return mBackground.availableSizes(mode, state);
    }

    QIconEngine* clone() const override { return new CompositeIconEngine(mBackground, mBadge); }

private:
    QIcon mBackground;
    QIcon mBadge;
};

}  // namespace

QIcon IconForFile(const FileRef& file)
{
    const auto existing = FileRef::TryMake(file);
    if (!existing) ThrowFileStatus(kFileNotFoundStatus);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFileInfo(LocalPath(existing->GetPath())));
    if (HasThemeIcon(type.iconName())) return QIcon::fromTheme(type.iconName());
    return ThemeIcon(type.genericIconName().toStdString());
}

QIcon ApplicationIcon(const ApplicationRef& application)
{
    const char* const kGenericApplication = "application-x-executable";
    if (!FileRef::TryMake(application.GetFile())) return ThemeIcon(kGenericApplication);
    const ApplicationBundle entry = application.GetBundle();
    if (!entry) return IconForFile(application.GetFile());
    const QString named = QString::fromStdString(entry->iconName);
    if (named.startsWith('/')) {
        QImage image;
        if (image.load(named)) return QIcon(QPixmap::fromImage(image));
    } else if (!named.isEmpty() && HasThemeIcon(named)) {
        return QIcon::fromTheme(named);
    }
    return ThemeIcon(kGenericApplication);
}

QIcon QIconFromIcon(const Icon& icon)
{
    // The most specific name the theme has; the last one stands for the kind.
    std::string themeName = icon.Name();
    for (const std::string& fallback : icon.FallbackNames()) {
        if (HasThemeIcon(QString::fromStdString(themeName))) break;
        themeName = fallback;
    }
    QIcon base = icon.IsProgramImage() ? LoadBundleImage(icon.Name()) : ThemeIcon(themeName);
    if (icon.BadgeName().empty()) return base;
    QIcon badge = BadgeIcon(icon.BadgeName());
    return badge.isNull() ? base : CompositeQIcons(base, badge);
}

QIcon StandardIcon(QStyle::StandardPixmap kind)
{
    // A new application style (or a deleted one) starts the icons afresh.
    // Never destroyed, so that no pixmap is freed after the application.
    static auto* style = new QPointer<QStyle>;
    static auto* icons = new std::map<QStyle::StandardPixmap, QIcon>;
    QStyle* current = QApplication::style();
    if (*style != current) {
        icons->clear();
        *style = current;
    }
    const auto found = icons->find(kind);
    if (found != icons->end()) return found->second;
    return icons->emplace(kind, current->standardIcon(kind)).first->second;
}

QIcon LoadBundleImage(const std::string& name)
{
    const auto path = platform::Bundle::Main().resourcePath(name, "png", "images");
    if (!path) ThrowWithBacktrace(OSError(kMissingResourceStatus));
    QImage image;
    if (!image.load(LocalPath(path->string()))) {
        ThrowWithBacktrace(std::runtime_error("Icon resource " + name + " not found"));
    }
    return QIcon(QPixmap::fromImage(image));
}

QIcon CompositeQIcons(const QIcon& background, const QIcon& badge)
{
    return QIcon(new CompositeIconEngine(background, badge));
}

}  // namespace Utilities
