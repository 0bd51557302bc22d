/*
 * Turns shortcuts into clipboard and drag data and back, in two forms: a binary property list of
 * full records, and plain text of addresses. On the way out, retrieveData builds the form a reader
 * asks for, through archivedData or urlsAsString. On the way in, readFrom takes the archive if
 * there is one and otherwise splits the text into pieces and translates each as an entered
 * address. The records are written without passwords.
 */
#include "ui/shortcuts/shortcut_wrapper.h"

#include "core/exception_logging.h"
#include "core/text_conversion.h"
#include "core/text_encoding.h"
#include "core/throw_with_backtrace.h"
#include "model/item_access_spec.h"
#include "model/remote_item_spec.h"
#include "model/shortcut_services.h"
#include "model/sized_text.h"
#include "platform/property_list.h"
#include "platform/system_log.h"
#include "platform/value.h"
#include "prefs/preferences_table.h"
#include "prefs/text_encoding_preferences.h"
#include "system/application_lookup.h"
#include "system/name_extensions.h"
#include "webmap/webview_mappings_controller.h"

#include <boost/make_shared.hpp>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The archive is a dictionary whose "shortcuts" entry is an array of dictionaries, each with its
// record's bytes under "shortcut". The writer and the reader share these names; after a change,
// archives made earlier no longer read.
constexpr const char* kShortcutsKey = "shortcuts";
constexpr const char* kShortcutKey = "shortcut";

// Never returns, so the code after a failed check may use the checked value at once.
[[noreturn]] void ThrowDamaged(const std::string& why)
{
    ThrowWithBacktrace(std::runtime_error("The shortcuts on the clipboard are damaged: " + why));
}

// A location known to be no folder, no alias and no file, inside a folder,
// whose name extension has an application: taken to be a file.
void MarkKnownFile(const RemoteItemSpec& location)
{
    const auto info = location.GetInfoPtr();
    if (!(info->IsFolder() == false && info->IsAlias() == false && info->IsFile() == false)) return;
    if (!location.GetParent()) return;
    const std::string extension = Utilities::GetNameExtension(location.GetName());
    // Sets the flag on the info object the location points to, so the caller's location carries
    // the mark although it is passed as const.
    if (Utilities::ApplicationForInfo(0, 0, extension, Utilities::kLSRolesAll)) info->SetIsFile(true);
}

// The shortcut of one piece of pasted text, or none.
ShortcutPtr ShortcutOfPiece(const std::string& piece)
{
    // UTF-8 is the only encoding offered for the translation, matching the toStdString() that made
    // the piece.
    const RemoteItemSpecConstPtr location = GetWebViewMappingsController()->TranslateEnteredURL(
        piece, Utilities::TextEncodingList(Utilities::encodingUTF8));
    if (!location) return {};
    MarkKnownFile(*location);
    // Each piece asks for an ID of its own, so an address pasted twice gives two separate
    // shortcuts.
    return boost::make_shared<Shortcut>(boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                        NewShortcutID());
}

}  // namespace

// ---- ShortcutWrapper ----

ShortcutWrapper ShortcutWrapper::wrapperForShortcut(const ShortcutPtr& shortcut)
{
    // A null shortcut is accepted: encodedShortcut then gives no bytes, and urlsAsString passes
    // over the wrapper.
    ShortcutWrapper wrapper;
    wrapper.mShortcut = shortcut;
    return wrapper;
}

QByteArray ShortcutWrapper::encodedShortcut() const
{
    if (!mShortcut) return {};
    std::ostringstream stream;
    SizedTextWriter writer(stream);
    WriteShortcutWithoutPassword(writer, *mShortcut);
    const std::string bytes = stream.str();
    // The length is passed along so that a zero byte in the record does not cut it short.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

ShortcutWrapper ShortcutWrapper::decodeShortcut(const QByteArray& bytes)
{
    std::istringstream stream(std::string(bytes.constData(), size_t(bytes.size())));
    SizedTextReader reader(stream);
    auto shortcut = boost::make_shared<Shortcut>(reader);
    // The bytes must hold exactly one record; a good record with one more byte behind it is
    // refused.
    if (stream.peek() != std::char_traits<char>::eof()) ThrowDamaged("bytes follow a shortcut");
    return wrapperForShortcut(shortcut);
}

// ---- ShortcutArrayWrapper ----

std::unique_ptr<ShortcutArrayWrapper> ShortcutArrayWrapper::wrapperForShortcuts(std::vector<ShortcutWrapper> shortcuts,
                                                                                bool preferWebURLs)
{
    auto wrapper = std::make_unique<ShortcutArrayWrapper>();
    wrapper->mShortcuts = std::move(shortcuts);
    // Affects only the text form; the archive does not record it.
    wrapper->mPreferWebURLs = preferWebURLs;
    return wrapper;
}

QString ShortcutArrayWrapper::urlsAsString() const
{
    // Both settings are read once before the loop, so all addresses of one text are written alike.
    const auto encoding = Utilities::TextEncoding(PreferredEncoding.Get());
    const bool brackets = BracketsAroundURLs.Get();
    std::string result;
    for (const ShortcutWrapper& wrapper : mShortcuts) {
        const ShortcutPtr shortcut = wrapper.shortcut();
        if (!shortcut) continue;
        RemoteItemSpecConstPtr location = shortcut->GetConstItemAccessSpec()->GetRemoteItemSpec();
        if (mPreferWebURLs) {
            // A location with no web address keeps its own, so a text can mix both kinds.
            if (RemoteItemSpecConstPtr web = GetWebViewMappingsController()->TranslateToWeb(location)) location = web;
        }
        // The address is made in the preferred encoding and has to be converted, because
        // QString::fromStdString below reads UTF-8.
        const std::string address =
            Utilities::FromPreferredEncodingOrMacRoman(location->GetURLString(encoding, false, brackets));
        // Separates and does not end: three addresses give two '\r' and none at the end, and a
        // wrapper passed over leaves no blank line. fromText splits at the same character, as it
        // counts as a space.
        if (!result.empty()) result += '\r';
        result += address;
    }
    return QString::fromStdString(result);
}

QByteArray ShortcutArrayWrapper::archivedData() const
{
    std::vector<platform::ValueRef> elements;
    elements.reserve(mShortcuts.size());
    for (const ShortcutWrapper& wrapper : mShortcuts) {
        platform::Dictionary::Map entries;
        // A wrapper without a shortcut archives no entry at all.
        if (wrapper.shortcut()) {
            const QByteArray bytes = wrapper.encodedShortcut();
            entries[kShortcutKey] = platform::Data::Create(std::string_view(bytes.constData(), size_t(bytes.size())));
        }
        elements.push_back(platform::Dictionary::Create(std::move(entries)));
    }
    const auto root = platform::Dictionary::Create({{kShortcutsKey, platform::Array::Create(std::move(elements))}});
    const auto bytes = platform::WritePropertyList(*root, platform::PropertyListFormat::Binary);
    // When called through retrieveData, this failure is caught there and the reader gets an empty
    // form.
    if (!bytes) ThrowWithBacktrace(std::runtime_error("The shortcuts cannot be written for the clipboard"));
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

std::unique_ptr<ShortcutArrayWrapper> ShortcutArrayWrapper::fromArchivedData(const QByteArray& bytes)
{
    const platform::PropertyListResult read =
        platform::ReadPropertyList(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!read) ThrowDamaged(read.error);
    const auto root = platform::As<platform::Dictionary>(read.value);
    // A root of the wrong kind, a missing entry and an entry that is no array all come out as null
    // and meet in the one check below.
    const auto elements = root ? platform::As<platform::Array>(root->find(kShortcutsKey)) : platform::ArrayRef();
    if (!elements) ThrowDamaged("no list of shortcuts");
    std::vector<ShortcutWrapper> shortcuts;
    shortcuts.reserve(elements->size());
    for (const platform::ValueRef& element : *elements) {
        const auto entries = platform::As<platform::Dictionary>(element);
        const auto data = entries ? platform::As<platform::Data>(entries->find(kShortcutKey)) : platform::DataRef();
        // One bad entry refuses the whole archive; the shortcuts decoded before it are dropped
        // with the exception.
        if (!data) ThrowDamaged("an entry without its shortcut");
        shortcuts.push_back(ShortcutWrapper::decodeShortcut(QByteArray(data->view().data(), qsizetype(data->size()))));
    }
    return wrapperForShortcuts(std::move(shortcuts), false);
}

std::unique_ptr<ShortcutArrayWrapper> ShortcutArrayWrapper::fromText(const QString& text)
{
    std::vector<ShortcutWrapper> shortcuts;
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the text closes the last piece; the
    // size test below keeps at() from being called there. For "a  b" with two spaces, the pieces
    // are "a" at 1, an empty one at 2, which is skipped, and "b" at 4.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !text.at(at).isSpace()) continue;
        const QString piece = text.mid(start, at - start);
        start = at + 1;
        if (piece.isEmpty()) continue;
        // Caught for each piece, so one that fails is logged and the others are still read. A
        // piece that is no address is left out without a log entry.
        try {
            if (ShortcutPtr shortcut = ShortcutOfPiece(piece.toStdString())) {
                shortcuts.push_back(ShortcutWrapper::wrapperForShortcut(shortcut));
            }
        } catch (...) {
            LogCurrentException();
        }
    }
    // The setting is turned round: when it is on, the text form keeps the shortcuts' own addresses
    // instead of web ones.
    return wrapperForShortcuts(std::move(shortcuts), !CopyLudraAddresses.Get());
}

std::unique_ptr<ShortcutArrayWrapper> ShortcutArrayWrapper::readFrom(const QMimeData& data)
{
    // The archive goes first because it holds full records, where text has only addresses. If it
    // is damaged, the result is an empty list, even when text is present too. Each return gives an
    // object, so callers see an empty list and not a null pointer.
    if (data.hasFormat(kShortcutsArrayType)) {
        try {
            return fromArchivedData(data.data(kShortcutsArrayType));
        } catch (const std::exception& failure) {
            platform::SystemLog(platform::kLogSubsystem, "shortcuts", platform::LogLevel::Error,
                                std::string("the shortcuts on the clipboard do not read: ") + failure.what());
            LogCurrentException();
            return wrapperForShortcuts({}, false);
        } catch (...) {
            LogCurrentException();
            return wrapperForShortcuts({}, false);
        }
    }
    if (data.hasText()) return fromText(data.text());
    return wrapperForShortcuts({}, false);
}

QStringList ShortcutArrayWrapper::formats() const
{
    // The fullest form stands first, as Qt treats the order of formats as an order of preference.
    // hasFormat answers from this list, so a type added here also needs its branch in
    // retrieveData.
    return {QString::fromLatin1(kShortcutsArrayType), QString::fromLatin1(kShortcutsTextType),
            QString::fromLatin1(kShortcutsUTF8TextType)};
}

bool ShortcutArrayWrapper::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

// Each form is built when a reader asks for it. An error cannot go on into
// the clipboard's event handling: it is logged and the form is left empty.
QVariant ShortcutArrayWrapper::retrieveData(const QString& mimeType, QMetaType type) const
{
    try {
        if (mimeType == QLatin1String(kShortcutsArrayType)) return archivedData();
        if (mimeType == QLatin1String(kShortcutsUTF8TextType)) return urlsAsString().toUtf8();
        if (mimeType == QLatin1String(kShortcutsTextType)) {
            const QString text = urlsAsString();
            // QMimeData::data() asks for bytes and text() for a string, so the answer follows the
            // type asked for and the bytes are UTF-8.
            if (type.id() == QMetaType::QByteArray) return text.toUtf8();
            return text;
        }
    } catch (...) {
        LogCurrentException();
    }
    // Reached for an unknown type as well as after an error; an invalid QVariant tells Qt there is
    // no data.
    return {};
}
