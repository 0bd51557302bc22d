// Shortcuts as clipboard and menu objects. A ShortcutWrapper holds one
// shortcut (a menu item's data, an element of the array wrapper). A
// ShortcutArrayWrapper is the clipboard object of the shortcut list windows:
// it offers the shortcuts as the program's own type and as address text,
// building each form only when a reader asks for it, and reads shortcuts
// back from either form.
//
// The own type, "com.ludralabs.Ludra.ShortcutsArray", is a binary property
// list {"shortcuts": [{"shortcut": data}, ...]} whose data is a shortcut's
// sized-text stream form written without its password: any program on the
// desktop may read the clipboard, and saved passwords stay in the keyring.
// The text is one address per shortcut, separated by a single CR.
//
// Use: copy with clipboard->setMimeData(collectShortcutsFromSelection(...))
// (the clipboard takes the wrapper over); paste with
// ShortcutArrayWrapper::readFrom(*clipboard->mimeData()).
#pragma once

#include "shortcuts/shortcut.h"

#include <QByteArray>
#include <QMetaType>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

inline constexpr const char* kShortcutsArrayType = "com.ludralabs.Ludra.ShortcutsArray";
// The text under its two names: plain (what Qt readers ask for, offered on
// X11 as UTF8_STRING too) and with its character set spelled out.
inline constexpr const char* kShortcutsTextType = "text/plain";
inline constexpr const char* kShortcutsUTF8TextType = "text/plain;charset=utf-8";

class ShortcutWrapper {
public:
    ShortcutWrapper() = default;
    static ShortcutWrapper wrapperForShortcut(const ShortcutPtr& shortcut);

    ShortcutPtr shortcut() const { return mShortcut; }
    void setShortcut(const ShortcutPtr& shortcut) { mShortcut = shortcut; }

    // The stream form without the password: the access spec, then the name.
    // Empty for a wrapper without a shortcut.
    QByteArray encodedShortcut() const;
    // A new shortcut (a new ID) from the stream form; throws the stream
    // reader's or the address parser's error for bytes that do not hold one
    // whole shortcut, or that carry anything after it.
    static ShortcutWrapper decodeShortcut(const QByteArray& bytes);

private:
    ShortcutPtr mShortcut;
};

Q_DECLARE_METATYPE(ShortcutWrapper)

class ShortcutArrayWrapper final : public QMimeData {
    Q_OBJECT
public:
    ShortcutArrayWrapper() = default;
    static std::unique_ptr<ShortcutArrayWrapper> wrapperForShortcuts(std::vector<ShortcutWrapper> shortcuts,
                                                                     bool preferWebURLs);

    const std::vector<ShortcutWrapper>& shortcuts() const { return mShortcuts; }
    void setShortcuts(std::vector<ShortcutWrapper> shortcuts) { mShortcuts = std::move(shortcuts); }
    bool preferWebURLs() const { return mPreferWebURLs; }
    void setPreferWebURLs(bool prefer) { mPreferWebURLs = prefer; }

    // The shortcuts' addresses joined by "\r": without passwords, in the
    // "PreferredEncoding" (then as UTF-8), in angle brackets when
    // "BracketsAroundURLs" is on, each the web address a mapping gives when
    // preferWebURLs is set and a mapping covers it.
    QString urlsAsString() const;
    // The own type's bytes; throws what the stream form throws.
    QByteArray archivedData() const;

    // The shortcuts of clipboard data: from the own type when it is there
    // (then nothing at all, logged, when it does not decode whole), else
    // from the text. Empty when the data holds neither.
    static std::unique_ptr<ShortcutArrayWrapper> readFrom(const QMimeData& data);
    // From the own type's bytes; throws for bytes that are not one whole
    // archive of whole shortcuts, so that nothing is half pasted.
    static std::unique_ptr<ShortcutArrayWrapper> fromArchivedData(const QByteArray& bytes);
    // One shortcut per address in the text, which may be separated by any
    // white space or line ends; pieces that are not addresses (or web
    // addresses no mapping covers) are skipped, errors logged. preferWebURLs
    // is the negation of "CopyLudraAddresses".
    static std::unique_ptr<ShortcutArrayWrapper> fromText(const QString& text);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::vector<ShortcutWrapper> mShortcuts;
    bool mPreferWebURLs = false;
};
