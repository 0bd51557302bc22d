/*
 * Turns a help anchor into the file URL of a page section and shows it. HelpAnchorURL checks both
 * names, finds the page in the bundle and looks for the section in its text; a failure at any of
 * these steps falls back to the index page. OpenHelpURL passes the URL to the opener held by
 * Opener(), or to the desktop's browser while that opener is empty.
 */
#include "ui/help_book.h"

#include "core/error.h"
#include "core/localized_string.h"
#include "core/throw_with_backtrace.h"
#include "platform/bundle.h"
#include "platform/desktop_apps.h"
#include "system/application_lookup.h"

#include <QRegularExpression>

#include <boost/format.hpp>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr const char* kHelpBookNameKey = "CFBundleHelpBookName";

// Book and anchor names are plain words: nothing in them can lead out of the
// help folder or into the page's markup.
bool IsPlainName(const QString& name)
{
    static const QRegularExpression plain("^[A-Za-z0-9_-]+$");
    return plain.match(name).hasMatch();
}

// A bundle without a book name, or with an empty one, has no folder to search, so the result is
// empty.
std::optional<std::filesystem::path> HelpPage(const std::string& page)
{
    const std::optional<std::string> book = platform::Bundle::Main().infoString(kHelpBookNameKey);
    if (!book || book->empty()) return std::nullopt;
    return platform::Bundle::Main().resourcePath(page, "html", *book);
}

// Searches the raw text without parsing HTML: the page must spell the attribute exactly as
// id="Anchor", with double quotes and the same case. A file that cannot be opened gives an empty
// text and so no section.
bool PageHasSection(const std::filesystem::path& page, const QString& anchor)
{
    std::ifstream in(page, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string id = anchor.toStdString();
    return text.find("id=\"" + id + "\"") != std::string::npos;
}

QUrl FileURL(const std::filesystem::path& page)
{
    return QUrl::fromLocalFile(QString::fromStdString(page.string()));
}

void OpenInBrowser(const QUrl& url)
{
    std::optional<platform::DesktopApp> browser = platform::DefaultDesktopAppForScheme("http");
    if (!browser) browser = platform::DefaultDesktopAppForType("text/html");
    if (!browser) {
        // No browser to keep the fragment: the page alone, by its type.
        Utilities::OpenURL(url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded).toStdString());
        return;
    }
    const platform::DesktopResult result =
        platform::LaunchDesktopApp(*browser, {url.toString(QUrl::FullyEncoded).toStdString()});
    if (!result.ok()) {
        // The application tried and the desktop's reason: the person can
        // then install a browser or choose another for web pages.
        const std::string explanation =
            (boost::format(LocalizedString("\u201c%1%\u201d, the desktop's application for web pages, did not "
                                           "start: %2%. Choose a web browser for web pages in your desktop's "
                                           "settings.",
                                           "Help failure explanation; %1% = the application tried, %2% = the "
                                           "desktop's reason")) %
             (browser->name.empty() ? browser->file.filename().string() : browser->name) % result.message)
                .str();
        // The inner error is made only to read the status's own message, which is kept beside the
        // explanation.
        ThrowWithBacktrace(
            OSError(Utilities::kLSUnknownErr, OSError(Utilities::kLSUnknownErr).GetMessage(), explanation));
    }
}

// A static inside the function is built on the first call, so the opener can be set even while
// other statics are being initialised.
HelpURLOpener& Opener()
{
    static HelpURLOpener opener;
    return opener;
}

}  // namespace

QUrl HelpAnchorURL(const QString& anchor)
{
    const qsizetype colon = anchor.indexOf(':');
    // Above 0 rules out both a missing colon (-1) and an empty book name (0). The split is at the
    // first colon, so "A:B:C" has the section "B:C", which is not a plain name and leads to the
    // index.
    if (colon > 0) {
        const QString book = anchor.left(colon);
        const QString section = anchor.mid(colon + 1);
        if (IsPlainName(book) && IsPlainName(section)) {
            if (const auto page = HelpPage(book.toStdString()); page && PageHasSection(*page, section)) {
                QUrl url = FileURL(*page);
                url.setFragment(section);
                return url;
            }
        }
    }
    if (const auto index = HelpPage("index")) return FileURL(*index);
    return {};
}

void SetHelpURLOpener(HelpURLOpener opener)
{
    Opener() = std::move(opener);
}

void OpenHelpURL(const QUrl& url)
{
    if (Opener()) {
        Opener()(url);
        return;
    }
    OpenInBrowser(url);
}
