// The help book: HTML pages in the bundle's folder that the Info.plist key
// "CFBundleHelpBookName" names ("help"), one page per book of anchors and
// an index page. An anchor "Book:Anchor" is the section with id "Anchor" of
// the page "Book.html"; an anchor whose page or section does not exist
// leads to the index, so a help button never opens nothing.
//
// Use: HelpAnchorURL to find the page, OpenHelpURL to show it. Tests replace
// the opener (SetHelpURLOpener) to see what would be opened.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The file URL of the anchor's section, with the anchor as its fragment; the
// index page's URL (no fragment) for an unknown anchor; an empty URL when
// the bundle has no help book at all.
QUrl HelpAnchorURL(const QString& anchor);

// What shows a help page. The default hands the URL to the desktop's web
// browser (the handler of "http" addresses, else of HTML files), which
// keeps the fragment; failures raise OSError.
using HelpURLOpener = std::function<void(const QUrl& url)>;
// Replaces the opener; an empty function puts the default back.
void SetHelpURLOpener(HelpURLOpener opener);
void OpenHelpURL(const QUrl& url);
