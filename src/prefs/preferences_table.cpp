/*
 * Defines the program's preferences as global objects, each built from a list of storages, a
 * validator and a final flag. Small helpers in the unnamed namespace make those parts: some name a
 * place where a value may be stored, others supply the value for when nothing stored will do. The
 * objects are constructed before main, in the order written, and another source file's static
 * initialisers may run earlier still, so such code must not read them. Two functions beside the
 * PreferredEncoding entry tell a chosen encoding from the default one, and they name that entry's
 * storages again.
 */
#include "prefs/preferences_table.h"

#include "prefs/alias_storage.h"
#include "prefs/preferred_encoding_choice.h"
#include "prefs/environment_storage.h"
#include "prefs/legacy_text_storage.h"
#include "prefs/proxy_password_storage.h"
#include "prefs/resource_storage.h"
#include "prefs/user_defaults_storage.h"

#include "core/localized_string.h"
#include "core/text_encoding.h"
#include "core/text_encoding_settings.h"

#include "platform/user_defaults.h"

#include <boost/function.hpp>

using namespace boost::placeholders;

namespace {

// Packs a four-character code into 32 bits with the first character in the top byte, so
// Code("PREF") is 0x50524546 whatever the host's byte order. The parameter is an array of five
// chars, so a literal that is not four characters plus its terminator does not compile. Being
// constexpr, it yields constants that do not depend on the order of static initialisation.
constexpr uint32_t Code(const char (&text)[5])
{
    // Each character passes through uint8_t first: where char is signed, a byte of 0x80 or above
    // would otherwise widen with all its high bits set and overwrite the characters to its left.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// The legacy user preferences file ('PREF', looked up in the current
// resource file only) and the legacy defaults ('DPRF', along the chain).
constexpr uint32_t kUserPreferences = Code("PREF");
constexpr uint32_t kLegacyDefaults = Code("DPRF");

// The five keys that preference syncing must leave alone.
constexpr bool kExcludedFromSync = false;

// Binds a key in the application's own defaults domain. The string is the name under which values
// are stored, so changing one in the table leaves values saved under the old name unread. Nothing
// ties it to the variable's name, and the compiler cannot notice a mismatch. Entries whose value
// belongs to one machine pass kExcludedFromSync for allowSync.
template <class T>
UserDefaultsPreferenceStorage<T> Key(const char* key, bool allowSync = true)
{
    return UserDefaultsPreferenceStorage<T>(key, platform::kApplicationDomain, allowSync);
}

// The last argument, true, keeps the search to the current resource file, so a resource with the
// same number in another open file cannot pass for the user's setting. The offset lets several
// small values share one resource, as the three entries reading resource 25 do at 0, 2 and 3.
template <class T>
ResourcePreferenceStorage<T> Pref(int16_t id, uint64_t offset = 0)
{
    return ResourcePreferenceStorage<T>(kUserPreferences, id, offset, true);
}

// Differs from Pref in the type code and in the last argument: false lets the search go on along
// the chain of resource files. Where an entry lists both Pref and Dprf, the id and offset are the
// same in the two; keep them equal when editing, or the user's value and its default would come
// from different settings.
template <class T>
ResourcePreferenceStorage<T> Dprf(int16_t id, uint64_t offset = 0)
{
    return ResourcePreferenceStorage<T>(kLegacyDefaults, id, offset, false);
}

// Name the type at each use, as in Default<short>(2): deduced from a bare 2, the storage would be
// one for int and not for the short preference it belongs to.
template <class T>
ConstantDefaultPreferenceStorage<T> Default(const T& value)
{
    return ConstantDefaultPreferenceStorage<T>(value);
}

// Every value is acceptable (bound without a placeholder, so the value is ignored).
auto Any()
{
    // A bound object ignores surplus call arguments, so this one result fits
    // boost::function<bool(T)> for each value type in the table, from bool to Rect and Alias.
    // AlwaysValid itself takes no argument and could not be stored there directly.
    return boost::bind(AlwaysValid);
}

// A default that is computed rather than written down: computed once, when
// it is first read. The table is built before main, when the environment
// (the home folder, the bundle's strings) is not yet the one the program
// runs with, so nothing may look at the user's folders then.
template <class T>
class FirstUseDefaultPreferenceStorage : public PreferenceStoragePolicy<T> {
public:
    // Only the pointer is kept, so building the table never runs compute. It must not be null,
    // since the first Read calls it without a check.
    explicit FirstUseDefaultPreferenceStorage(T (*compute)()) : mCompute(compute) {}

    // Runs compute on the first call and returns the kept result afterwards, so a folder or
    // translation that changes while the program runs is not noticed. It has a value to give on
    // each call, so it belongs at the end of a preference's storages: one listed after it could
    // add nothing.
    boost::optional<T> Read() override
    {
        // The test asks whether a result is held, not whether that result is empty. An empty alias
        // or string counts as computed and is not asked for again.
        if (!mValue) mValue = mCompute();
        return mValue;
    }
    // A computed default has no place to keep a user's change, so a change must go to another of
    // the preference's storages.
    bool IsWritable() override { return false; }

private:
    T (*mCompute)();
    // Empty until the first Read. It belongs to this object alone, so a copy taken before that
    // read runs compute for itself.
    boost::optional<T> mValue;
};

// Takes the function, not its result. Default<T>(compute()) would have the same type of value but
// would run the function while the table is being built, which is too early.
template <class T>
FirstUseDefaultPreferenceStorage<T> FirstUseDefault(T (*compute)())
{
    return FirstUseDefaultPreferenceStorage<T>(compute);
}

// The desktop's download folder (xdg-user-dir DOWNLOAD), where a Linux
// desktop puts downloads; the empty alias while it does not exist, for no
// folder is made before it is used: the first download that needs it makes
// it.
Utilities::Alias DownloadsFolderAlias()
{
    // This lookup touches the user's folders, so the table must hand the function to
    // FirstUseDefault and never call it in an entry.
    return Utilities::Alias::FromFolder(Utilities::kUserDomain, Code("down"), false);
}

// The name is looked up among the bundle's strings, so a translation can supply another font. That
// lookup is why the entry using it needs FirstUseDefault, while DefaultFont, a fixed name, does
// with a plain Default.
std::string ShortcutListFontName()
{
    return LocalizedString("Lucida Grande", "Default shortcut list font name: default preference value");
}

// Kept apart from ShortcutListFontName, with its own description, although both start from the
// same font name, so each window's default can be changed by itself.
std::string TransferWindowFontName()
{
    return LocalizedString("Lucida Grande", "Default transfer window font name: default preference value");
}

}  // namespace

// Read an entry from left to right: the user's key, the user's legacy file, the legacy defaults,
// the built-in value, the validator, the flag. Here a stored 0 or 4 fails the validator and may
// not be used; with nothing acceptable stored the preference is 2. IsOneOf<short> names a set of
// overloads, and the number of bound arguments picks the one with three constants.
Preference<short> NewLineStyle(Key<short>("NewLineStyle"), Pref<short>(103), Dprf<short>(103), Default<short>(2),
                               boost::bind(IsOneOf<short>, _1, 1, 2, 3), false);
// Lists Dprf without Pref: a resource 109 in the user's legacy file is not consulted, only one
// among the legacy defaults.
Preference<bool> TickleDuringTransfers(Key<bool>("TickleDuringTransfers"), Dprf<bool>(109), Default<bool>(false), Any(),
                                       false);
// 32767 is the largest short, so the upper bound refuses nothing and the validator's whole effect
// is to refuse negative values. CacheTimeout below uses the same range.
Preference<short> DelayBetweenTransfers(Key<short>("DelayBetweenTransfers"), Default<short>(0),
                                        boost::bind(InRange<short>, _1, 0, 32767), false);
Preference<short> CacheTimeout(Key<short>("CacheTimeout"), Pref<short>(4), Dprf<short>(4), Default<short>(60),
                               boost::bind(InRange<short>, _1, 0, 32767), false);
Preference<bool> TickleServer(Key<bool>("TickleServer"), Pref<bool>(12), Dprf<bool>(12), Default<bool>(false), Any(),
                              false);
// The environment is listed ahead of the stored key, so a folder given there can take the place of
// the saved one. The default is computed at first use because finding the downloads folder means
// looking at the user's home, which must not happen while the table is built.
Preference<Utilities::Alias> DownloadFolder(EnvironmentPreferenceStorage<Utilities::Alias>("DownloadFolder"),
                                            Key<Utilities::Alias>("DownloadFolder"),
                                            FirstUseDefault<Utilities::Alias>(DownloadsFolderAlias), Any(), false);
Preference<bool> DisplayMessages(Key<bool>("DisplayMessages"), Pref<bool>(19), Dprf<bool>(19), Default<bool>(false),
                                 Any(), false);
Preference<bool> UseTypeImage(Key<bool>("UseTypeImage"), Pref<bool>(20), Dprf<bool>(20), Default<bool>(true), Any(),
                              false);
Preference<bool> OmitDotFiles(Key<bool>("OmitDotFiles"), Pref<bool>(21), Dprf<bool>(21), Default<bool>(false), Any(),
                              false);
Preference<std::string> DefaultFont(Key<std::string>("DefaultFont"), Pref<std::string>(13), Dprf<std::string>(13),
                                    Default<std::string>(std::string("Monaco")), Any(), false);
// The lower bound of 1 keeps out a stored 0, such as a zeroed resource would hold, so no reader is
// handed a font size of zero. The two other font sizes in the table use the same limits.
Preference<short> DefaultFontSize(Key<short>("DefaultFontSize"), Pref<short>(14), Dprf<short>(14), Default<short>(9),
                                  boost::bind(InRange<short>, _1, 1, 255), false);
// Both ends are included: 1 and 80 are accepted, 0 and 81 are not.
Preference<short> DefaultTabWidth(Key<short>("DefaultTabWidth"), Pref<short>(15), Dprf<short>(15), Default<short>(8),
                                  boost::bind(InRange<short>, _1, 1, 80), false);
// The window positions share resource 22, each at its own multiple of 8. They list no Dprf, so a
// position comes from the user's own data or not at all. The all-zero rectangle is what a reader
// gets when no position has been stored, and Any() lets it through.
Preference<Rect> TranscriptWindowPosition(Key<Rect>("TranscriptWindowPosition"), Pref<Rect>(22, 16),
                                          Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
// Reads the first rectangle of resource 22, at offset 0, so it must not be taken for the
// resource's only value.
Preference<Rect> TransferWindowPosition(Key<Rect>("TransferWindowPosition"), Pref<Rect>(22),
                                        Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<bool> TranscriptInDebugLog(Key<bool>("TranscriptInDebugLog"), Default<bool>(true), Any(), false);
Preference<Rect> TextWindowPosition(Key<Rect>("TextWindowPosition"), Pref<Rect>(22, 24),
                                    Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> InfoWindowPosition(Key<Rect>("InfoWindowPosition"), Pref<Rect>(22, 216),
                                    Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> ConnectWindowPosition(Key<Rect>("ConnectWindowPosition"), Pref<Rect>(22, 32),
                                       Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> PreferencesWindowPosition(Key<Rect>("PreferencesWindowPosition"), Pref<Rect>(22, 40),
                                           Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> ShortcutListWindowPosition(Key<Rect>("ShortcutListWindowPosition"), Pref<Rect>(22, 64),
                                            Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> ShortcutEditorWindowPosition(Key<Rect>("ShortcutEditorWindowPosition"), Pref<Rect>(22, 72),
                                              Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> FindWindowPosition(Key<Rect>("FindWindowPosition"), Pref<Rect>(22, 96),
                                    Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> EnterLongNameWindowPosition(Key<Rect>("EnterLongNameWindowPosition"), Pref<Rect>(22, 112),
                                             Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> MirrorWindowPosition(Key<Rect>("MirrorWindowPosition"), Pref<Rect>(22, 208),
                                      Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<Rect> MediaWindowPosition(Key<Rect>("MediaWindowPosition"), Pref<Rect>(22, 224),
                                     Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
// First of three flags in resource 25: this one is at offset 0, ShortcutListVisible at 2 and
// TransferWindowExpanded at 3. The steps are uneven, so do not work out an offset from an entry's
// place in the list.
Preference<bool> TranscriptVisible(Key<bool>("TranscriptVisible"), Pref<bool>(25), Dprf<bool>(25), Default<bool>(false),
                                   Any(), false);
Preference<bool> ShortcutListVisible(Key<bool>("ShortcutListVisible"), Pref<bool>(25, 2), Dprf<bool>(25, 2),
                                     Default<bool>(true), Any(), false);
Preference<bool> TransferWindowExpanded(Key<bool>("TransferWindowExpanded"), Pref<bool>(25, 3), Dprf<bool>(25, 3),
                                        Default<bool>(true), Any(), false);
Preference<bool> ShowConnectWindow(Key<bool>("ShowConnectWindow"), Pref<bool>(27), Dprf<bool>(27), Default<bool>(true),
                                   Any(), false);
Preference<short> DefaultBinaryUploadFormat(Key<short>("DefaultBinaryUploadFormat"), Pref<short>(76), Dprf<short>(76),
                                            Default<short>(9), boost::bind(InRange<short>, _1, 1, 14), false);
// Minimum and maximum are neighbours in resource 31, at offsets 0 and 2, one unsigned short apart.
// They are still separate preferences with separate keys, so one may come from the user and the
// other from its default. With neither stored the pair is 1024 and 65535.
Preference<unsigned short> DataPortMin(Key<unsigned short>("DataPortMin"), Pref<unsigned short>(31),
                                       Dprf<unsigned short>(31), Default<unsigned short>(1024), Any(), false);
Preference<unsigned short> DataPortMax(Key<unsigned short>("DataPortMax"), Pref<unsigned short>(31, 2),
                                       Dprf<unsigned short>(31, 2), Default<unsigned short>(65535), Any(), false);
// Accepts 1, 2 and 3. A stored 0 is refused, so code reading this preference needs no case for it.
Preference<short> DefaultDownloadMode(Key<short>("DefaultDownloadMode"), Pref<short>(79), Dprf<short>(79),
                                      Default<short>(1), boost::bind(InRange<short>, _1, 1, 3), false);
Preference<bool> PreferPassiveMode(Key<bool>("PreferPassiveMode"), Pref<bool>(30), Dprf<bool>(30), Default<bool>(true),
                                   Any(), false);
Preference<bool> PreferEpsv(Key<bool>("PreferEpsv"), Pref<bool>(105), Dprf<bool>(105), Default<bool>(false), Any(),
                            false);
// On by default: a host key seen for the first time is shown to the user
// with its type and fingerprint; turning it off trusts such keys unasked.
Preference<bool> AskAboutUnknownHosts(Key<bool>("AskAboutUnknownHosts"), Pref<bool>(106), Dprf<bool>(106),
                                      Default<bool>(true), Any(), false);
// The switch, the gateway and its port are separate entries, so turning the gateway off leaves its
// name and port stored for the next time. The proxy entries below follow the same pattern.
Preference<bool> UseSocksGateway(Key<bool>("UseSocksGateway"), Pref<bool>(32), Dprf<bool>(32), Default<bool>(false),
                                 Any(), false);
Preference<std::string> SocksGateway(Key<std::string>("SocksGateway"), Pref<std::string>(33), Dprf<std::string>(33),
                                     Default<std::string>(std::string()), Any(), false);
Preference<unsigned short> SocksGatewayPort(Key<unsigned short>("SocksGatewayPort"), Pref<unsigned short>(34),
                                            Dprf<unsigned short>(34), Default<unsigned short>(1080), Any(), false);
// The validator compares as short although the preference is unsigned. The three constants lie
// below 32768 and so are the same in both types; a stored 40000 turns into -25536 for the
// comparison and matches none of them.
Preference<unsigned short> SocksVersion(Key<unsigned short>("SocksVersion"), Pref<unsigned short>(77),
                                        Dprf<unsigned short>(77), Default<unsigned short>(1072),
                                        boost::bind(IsOneOf<short>, _1, 1024, 1072, 1280), false);
Preference<bool> UseProxyServer(Key<bool>("UseProxyServer"), Pref<bool>(35), Dprf<bool>(35), Default<bool>(false),
                                Any(), false);
Preference<std::string> ProxyServer(Key<std::string>("ProxyServer"), Pref<std::string>(36), Dprf<std::string>(36),
                                    Default<std::string>(std::string()), Any(), false);
Preference<std::string> ProxyUsername(Key<std::string>("ProxyUsername"), Pref<std::string>(68), Dprf<std::string>(68),
                                      Default<std::string>(std::string()), Any(), false);
// Unlike the other proxy entries this one lists no Key storage: the keychain storage stands in
// that place, and adding a Key would send the password through the ordinary preferences as well.
// Each legacy file can hold it in two forms, resource 102 read as a string and resource 69 read by
// a storage of its own. Both forms from the user's file come before those from the legacy
// defaults, so that a default does not displace the user's password.
Preference<std::string> ProxyPassword(ProxyPasswordKeychainStorage("ProxyPassword", platform::kApplicationDomain),
                                      Pref<std::string>(102),
                                      ProxyPasswordPreferenceStorage(kUserPreferences, 69, 0, true),
                                      Dprf<std::string>(102),
                                      ProxyPasswordPreferenceStorage(kLegacyDefaults, 69, 0, true),
                                      Default<std::string>(std::string()), Any(), false);
// The value and eight constants make nine bound arguments, the most boost::bind takes. A ninth
// accepted type would need another validator; since the accepted values run from 1 to 8 without a
// gap, InRange could serve.
Preference<short> ProxyType(Key<short>("ProxyType"), Pref<short>(70), Dprf<short>(70), Default<short>(5),
                            boost::bind(IsOneOf<short>, _1, 1, 2, 3, 4, 5, 6, 7, 8), false);
Preference<int> MaxCacheSize(Key<int>("MaxCacheSize"), Pref<int>(38), Dprf<int>(38), Default<int>(50000000), Any(),
                             false);
Preference<bool> OverwriteFiles(Key<bool>("OverwriteFiles"), Pref<bool>(39), Dprf<bool>(39), Default<bool>(false),
                                Any(), false);
Preference<bool> DayMonthDates(Key<bool>("DayMonthDates"), Pref<bool>(40), Dprf<bool>(40), Default<bool>(false), Any(),
                               false);
Preference<bool> CaseSensitiveNames(Key<bool>("CaseSensitiveNames"), Pref<bool>(41), Dprf<bool>(41),
                                    Default<bool>(false), Any(), false);
Preference<bool> FoldersFirstSorting(Key<bool>("FoldersFirstSorting"), Pref<bool>(95), Dprf<bool>(95),
                                     Default<bool>(false), Any(), false);
// The font name is translatable, so it is computed on first read; the size in the next entry is a
// plain number and can be written down here.
Preference<std::string> DefaultShortcutListFont(Key<std::string>("DefaultShortcutListFont"), Pref<std::string>(42),
                                                Dprf<std::string>(42),
                                                FirstUseDefault<std::string>(ShortcutListFontName), Any(), false);
Preference<short> DefaultShortcutListFontSize(Key<short>("DefaultShortcutListFontSize"), Pref<short>(43),
                                              Dprf<short>(43), Default<short>(10),
                                              boost::bind(InRange<short>, _1, 1, 255), false);
Preference<std::string> DefaultTransferWindowFont(Key<std::string>("DefaultTransferWindowFont"), Pref<std::string>(73),
                                                  Dprf<std::string>(73),
                                                  FirstUseDefault<std::string>(TransferWindowFontName), Any(), false);
Preference<short> DefaultTransferWindowFontSize(Key<short>("DefaultTransferWindowFontSize"), Pref<short>(74),
                                                Dprf<short>(74), Default<short>(10),
                                                boost::bind(InRange<short>, _1, 1, 255), false);
// The one range in the table that reaches below zero, so the type has to stay signed. With
// unsigned short the lower bound -3 would become 65533, above the upper bound 7, and each value
// would be refused.
Preference<short> DefaultTransferWindowConentScale(Key<short>("DefaultTransferWindowConentScale"), Default<short>(0),
                                                   boost::bind(InRange<short>, _1, -3, 7), false);
Preference<bool> EncodedNames(Key<bool>("EncodedNames"), Pref<bool>(47), Dprf<bool>(47), Default<bool>(false), Any(),
                              false);
Preference<bool> PowerUserAsync(Key<bool>("PowerUserAsync"), Pref<bool>(49), Dprf<bool>(49), Default<bool>(false),
                                Any(), false);
Preference<bool> MysteryItemsAreFiles(Key<bool>("MysteryItemsAreFiles"), Pref<bool>(55), Dprf<bool>(55),
                                      Default<bool>(false), Any(), false);
Preference<bool> UseDownloadFolder(Key<bool>("UseDownloadFolder"), Pref<bool>(56), Dprf<bool>(56), Default<bool>(true),
                                   Any(), false);
Preference<std::string> DontProxyList(Key<std::string>("DontProxyList"), Pref<std::string>(57), Dprf<std::string>(57),
                                      Default<std::string>(std::string()), Any(), false);
Preference<bool> IgnoreCache(Key<bool>("IgnoreCache"), Pref<bool>(108), Dprf<bool>(108), Default<bool>(true), Any(),
                             false);
Preference<bool> AutoCheckForUpdates(Key<bool>("AutoCheckForUpdates"), Default<bool>(true), Any(), false);
// The interval and the three times that follow are doubles with no legacy storages, so the old
// resource files cannot supply them. The interval is a setting and may sync between machines; the
// times are a record of checks and may not.
Preference<double> AutoUpdateCheckInterval(Key<double>("AutoUpdateCheckInterval"), Default<double>(604800.0), Any(),
                                           false);
// Kept out of syncing: otherwise a time recorded on another machine could replace this one's and
// make it seem that a check had been made here. The same holds for the two entries after it.
Preference<double> UpdateLastCheck(Key<double>("UpdateLastCheck", kExcludedFromSync), Default<double>(0.0), Any(),
                                   false);
Preference<double> UpdateSuccessfulCheck(Key<double>("UpdateSuccessfulCheck", kExcludedFromSync), Default<double>(0.0),
                                         Any(), false);
Preference<double> UpdateNextCheck(Key<double>("UpdateNextCheck", kExcludedFromSync), Default<double>(0.0), Any(),
                                   false);
// With the constant default as its only storage, this preference is always 131072 (128 times 1024)
// unless the code is changed; storing a value under its name has no effect. KeepAliveWithPWD is
// fixed in the same way.
Preference<int> TransferBufferSize(Default<int>(131072), Any(), false);
Preference<bool> UseStouByDefault(Key<bool>("UseStouByDefault"), Pref<bool>(63), Dprf<bool>(63), Default<bool>(false),
                                  Any(), false);
// Compared as int, so nothing is cut off. A stored 65536 is refused here, while a short validator
// would see only its low 16 bits, 0, and accept it.
Preference<int> NotifyOptions(Key<int>("NotifyOptions"), Pref<int>(64), Dprf<int>(64), Default<int>(0),
                              boost::bind(IsOneOf<int>, _1, 0, 1, 2, 3, 4), false);
Preference<std::string> NotifySound(Key<std::string>("NotifySound"), Pref<std::string>(72), Dprf<std::string>(72),
                                    Default<std::string>(std::string()), Any(), false);
// Unlike the window positions, this rectangle has a resource to itself, 66, and can also come from
// the legacy defaults.
Preference<Rect> PreviousScreenBounds(Key<Rect>("PreviousScreenBounds"), Pref<Rect>(66), Dprf<Rect>(66),
                                      Default<Rect>(Rect{0, 0, 0, 0}), Any(), false);
Preference<bool> NotifyBlinkIcon(Key<bool>("NotifyBlinkIcon"), Pref<bool>(78), Dprf<bool>(78), Default<bool>(false),
                                 Any(), false);
Preference<bool> TransferWindowShowNearestShortcut(Key<bool>("TransferWindowShowNearestShortcut"), Default<bool>(true),
                                                   Any(), false);
Preference<bool> FancyTransfers(Key<bool>("FancyTransfers"), Pref<bool>(81), Dprf<bool>(81), Default<bool>(false),
                                Any(), false);
Preference<bool> SkeyMD5(Key<bool>("SkeyMD5"), Pref<bool>(86), Dprf<bool>(86), Default<bool>(false), Any(), false);
Preference<bool> NoAdat(Key<bool>("NoAdat"), Pref<bool>(87), Dprf<bool>(87), Default<bool>(false), Any(), false);
Preference<bool> NoMacb(Key<bool>("NoMacb"), Pref<bool>(88), Dprf<bool>(88), Default<bool>(true), Any(), false);
Preference<bool> NoMdtm(Key<bool>("NoMdtm"), Pref<bool>(98), Dprf<bool>(98), Default<bool>(false), Any(), false);
Preference<bool> UnixListDashAL(Key<bool>("UnixListDashAL"), Pref<bool>(90), Dprf<bool>(90), Default<bool>(true), Any(),
                                false);
// The upper bound is the largest int, so only negative delays are refused; 0 is accepted.
Preference<int> RetryDelay(Key<int>("RetryDelay"), Pref<int>(92), Dprf<int>(92), Default<int>(5),
                           boost::bind(InRange<int>, _1, 0, 2147483647), false);
Preference<bool> DontUploadDotFiles(Key<bool>("DontUploadDotFiles"), Pref<bool>(93), Dprf<bool>(93),
                                    Default<bool>(false), Any(), false);
Preference<bool> NewConnectionExpanded(Key<bool>("NewConnectionExpanded"), Pref<bool>(94), Dprf<bool>(94),
                                       Default<bool>(false), Any(), false);
// Excluded from syncing but still read from the legacy files, so an old file can supply a value
// while the key is unset. The 0 default is what a reader sees when nothing has been recorded.
Preference<long long> LastRun(Key<long long>("LastRun", kExcludedFromSync), Pref<long long>(97), Dprf<long long>(97),
                              Default<long long>(0), Any(), false);
Preference<bool> TextModeEditTransfers(Key<bool>("TextModeEditTransfers"), Pref<bool>(99), Dprf<bool>(99),
                                       Default<bool>(true), Any(), false);
Preference<bool> KeepAliveWithPWD(Default<bool>(true), Any(), false);
Preference<bool> DontPreserveDates(Key<bool>("DontPreserveDates"), Pref<bool>(104), Dprf<bool>(104),
                                   Default<bool>(false), Any(), false);
Preference<bool> WarnInsecurePassword(Key<bool>("WarnInsecurePassword"), Pref<bool>(59), Dprf<bool>(59),
                                      Default<bool>(false), Any(), false);
Preference<bool> WarnCleartextSecureServer(Key<bool>("WarnCleartextSecureServer"), Pref<bool>(71), Dprf<bool>(71),
                                           Default<bool>(false), Any(), false);
Preference<bool> StrictCheckProtLevel(Key<bool>("StrictCheckProtLevel"), Pref<bool>(60), Dprf<bool>(60),
                                      Default<bool>(true), Any(), false);
Preference<bool> ForwardableCredentials(Key<bool>("ForwardableCredentials"), Pref<bool>(61), Dprf<bool>(61),
                                        Default<bool>(true), Any(), false);
Preference<bool> SendDummyPass(Key<bool>("SendDummyPass"), Pref<bool>(62), Dprf<bool>(62), Default<bool>(true), Any(),
                               false);
Preference<bool> UseGSSChannelBindings(Key<bool>("UseGSSChannelBindings"), Pref<bool>(100), Dprf<bool>(100),
                                       Default<bool>(true), Any(), false);
Preference<bool> ValidateSSLCertificates(Key<bool>("ValidateSSLCertificates"), Default<bool>(true), Any(), false);
// Has neither a key nor legacy resources, so no stored setting can supply the pane: it is 1 until
// the program sets another.
Preference<unsigned int> SelectedPreferencesPane(TransientPreferenceStorage<unsigned int>(),
                                                 Default<unsigned int>(1), Any(), false);
Preference<bool> RecordWindowMovement(Key<bool>("RecordWindowMovement"), Default<bool>(false), Any(), false);
Preference<bool> UploadShowHidden(Key<bool>("UploadShowHidden"), Default<bool>(false), Any(), false);
Preference<bool> UseDataConnectionMagic(Key<bool>("UseDataConnectionMagic"), Default<bool>(true), Any(), false);
// Accepts 0 as well as 1 to 3, and 0 is the default. NewLineStyle refuses 0, so a value from here
// cannot be put there without a check.
Preference<short> SFTPUploadTextEOLStyle(Key<short>("SFTPUploadTextEOLStyle"), Default<short>(0),
                                         boost::bind(IsOneOf<short>, _1, 0, 1, 2, 3), false);
// The legacy storage is written out in full but has the same arguments that Dprf<unsigned
// int>(110) would pass. PreferredEncodingChosen names both storages again, so a change to the key,
// the id or the validator must be made there too. The validator refuses a stored encoding that is
// not available, and the built-in default then applies.
Preference<unsigned int> PreferredEncoding(Key<unsigned int>("PreferredEncoding"),
                                           ResourcePreferenceStorage<unsigned int>(kLegacyDefaults, 110, 0, false),
                                           Default<unsigned int>(Utilities::kDefaultPreferredEncoding),
                                           boost::bind(Utilities::IsAvailableTextEncoding, _1), false);
// Tells whether a usable encoding is stored, which the preference's value cannot show: that value
// is the same whether the user picked the default encoding or never picked one. It therefore reads
// the storages directly and leaves out the built-in default. It has a side effect, since a pending
// change is written first.
bool PreferredEncodingChosen()
{
    // This must come before the reads below: they go to the storages and would miss a change that
    // PreferredEncoding still holds in memory.
    PreferredEncoding.Flush();  // a pending change is the user's
    // The user's own value, or one an earlier version kept as the default
    // the user set there: the other places the preference reads.
    const boost::optional<unsigned int> stored = Key<unsigned int>("PreferredEncoding").Read();
    // A stored encoding that is not available does not settle the answer; the legacy value still
    // gets its turn.
    if (stored && Utilities::IsAvailableTextEncoding(*stored)) return true;
    const boost::optional<unsigned int> legacy =
        ResourcePreferenceStorage<unsigned int>(kLegacyDefaults, 110, 0, false).Read();
    // The value is looked at only if one was found, since && stops at an empty optional. With
    // neither place holding a usable value the answer is false.
    return legacy && Utilities::IsAvailableTextEncoding(*legacy);
}

// Makes encoding the value in use and records it as a deliberate choice, so that
// PreferredEncodingChosen returns true from then on, even if it equals the default. Pass an
// available encoding: nothing is checked here, and an unavailable one would be stored but not
// counted as a choice.
void ChoosePreferredEncoding(unsigned int encoding)
{
    // Set alone would do for a value that differs from the current one. It is still needed with
    // the direct write below, because that write goes past the PreferredEncoding object, which
    // would not learn of the new value from it.
    PreferredEncoding.Set(encoding);
    // Flushing before the direct write leaves no older pending value that could later be written
    // over the choice.
    PreferredEncoding.Flush();
    // Set writes nothing when the value equals the one in use (the default
    // included); the choice itself must be stored.
    Key<unsigned int>("PreferredEncoding").Write(encoding);
}

// Only 2 and 0 are accepted; a stored 1 is refused. The constants carry the u suffix to match the
// unsigned comparison.
Preference<unsigned int> PreferredNormalizationForm(Key<unsigned int>("PreferredNormalizationForm"),
                                                    Default<unsigned int>(Utilities::kDefaultNormalizationForm),
                                                    boost::bind(IsOneOf<unsigned int>, _1, 2u, 0u), false);
Preference<unsigned int> MaxRecentConnections(Key<unsigned int>("MaxRecentConnections"), Default<unsigned int>(10),
                                              Any(), false);
Preference<unsigned int> PasvTimeout(Key<unsigned int>("PasvTimeout"), Default<unsigned int>(20), Any(), false);
// Frames of the busy cursor's runner per second.
Preference<unsigned int> RunnerSpeed(Key<unsigned int>("RunnerSpeed"), Default<unsigned int>(20), Any(), false);
Preference<unsigned int> PortTimeout(Key<unsigned int>("PortTimeout"), Default<unsigned int>(90), Any(), false);
Preference<unsigned int> PortNeverWorkedTimeout(Key<unsigned int>("PortNeverWorkedTimeout"), Default<unsigned int>(20),
                                                Any(), false);
Preference<unsigned int> StallTimeout(Key<unsigned int>("StallTimeout"), Default<unsigned int>(60), Any(), false);
Preference<bool> PasvUseServerIP(Key<bool>("PasvUseServerIP"), Default<bool>(true), Any(), false);
Preference<bool> UseFTPSTOUCommand(Key<bool>("UseFTPSTOUCommand"), Default<bool>(false), Any(), false);
// Kept out of syncing, because a true value arriving from another machine would say that the
// import had been done on this one too.
Preference<bool> HaveAutomaticallyImportedShortcuts(Key<bool>("HaveAutomaticallyImportedShortcuts", kExcludedFromSync),
                                                    Default<bool>(false), Any(), false);
Preference<bool> LowerCaseVMSNames(Key<bool>("LowerCaseVMSNames"), Default<bool>(false), Any(), false);
Preference<bool> ShowVMSVersionNumbers(Key<bool>("ShowVMSVersionNumbers"), Default<bool>(false), Any(), false);
Preference<bool> CopyLudraAddresses(Key<bool>("CopyLudraAddresses"), Default<bool>(false), Any(), false);
Preference<bool> DecodingEnabled(Key<bool>("DecodingEnabled"), Default<bool>(true), Any(), false);
Preference<bool> QuarantineDownloads(Key<bool>("QuarantineDownloads"), Default<bool>(false), Any(), false);
Preference<bool> QuarantineExpandedArchives(Key<bool>("QuarantineExpandedArchives"), Default<bool>(false), Any(),
                                            false);
Preference<bool> DisableQuickLook(Key<bool>("DisableQuickLook"), Default<bool>(false), Any(), false);
Preference<bool> BracketsAroundURLs(Key<bool>("BracketsAroundURLs"), Default<bool>(false), Any(), false);
// The two accepted values are not neighbours: 12 lies between them and is refused, so InRange
// would not do here.
Preference<int> ResourcePreservingUploadFormat(Key<int>("ResourcePreservingUploadFormat"), Default<int>(13),
                                               boost::bind(IsOneOf<int>, _1, 11, 13), false);
Preference<bool> DisableAutoRetry(Key<bool>("DisableAutoRetry"), Default<bool>(false), Any(), false);
// Two keys feed one preference, the general name listed ahead of the one for mirror downloads. A
// value stored under the second still counts while the first has none, so removing it would drop
// that setting for whoever has it.
Preference<bool> IgnoreDownloadPermissionErrors(Key<bool>("IgnoreDownloadPermissionErrors"),
                                                Key<bool>("IgnoreMirrorDownloadPermissionErrors"), Default<bool>(false),
                                                Any(), false);
Preference<bool> DownloadLinksInFolders(Key<bool>("DownloadLinksInFolders"), Default<bool>(false), Any(), false);
Preference<bool> CheckForFolderBeingUploadedUsingAbsolutePath(Key<bool>("CheckForFolderBeingUploadedUsingAbsolutePath"),
                                                              Default<bool>(false), Any(), false);
Preference<bool> DisplayOverallProgress(Key<bool>("DisplayOverallProgress"), Default<bool>(true), Any(), false);
// An empty alias needs no folder lookup, so a plain Default will do, unlike in DownloadFolder.
// Code reading this preference must be ready for an alias that names no file.
Preference<Utilities::Alias> DefaultShortcutsFile(Key<Utilities::Alias>("DefaultShortcutsFile"),
                                                  Default<Utilities::Alias>(Utilities::Alias()), Any(), false);
Preference<bool> KilobyteIs1024Bytes(Key<bool>("KilobyteIs1024Bytes"), Default<bool>(false), Any(), false);
Preference<bool> StripTrailingSpacesOnUpload(Key<bool>("StripTrailingSpacesOnUpload"), Default<bool>(true), Any(),
                                             false);
Preference<bool> AllowEmptySSHUsername(Key<bool>("AllowEmptySSHUsername"), Default<bool>(false), Any(), false);
Preference<bool> LimitSSLToTLS1point0(Key<bool>("LimitSSLToTLS1point0"), Default<bool>(false), Any(), false);
Preference<bool> RequireTLS1point2(Key<bool>("RequireTLS1point2"), Default<bool>(false), Any(), false);
Preference<bool> SupportSSLOnLion(Key<bool>("SupportSSLOnLion"), Default<bool>(false), Any(), false);
Preference<bool> IgnoreLeadingFilenameSpace(Key<bool>("IgnoreLeadingFilenameSpace"), Default<bool>(false), Any(),
                                            false);
Preference<bool> UseExternalEditorProtocol(Key<bool>("UseExternalEditorProtocol"), Default<bool>(true), Any(), false);
Preference<bool> UseRelativeDates(Key<bool>("UseRelativeDates"), Default<bool>(true), Any(), false);
Preference<bool> MultipleOutstandingSFTPReads(Key<bool>("MultipleOutstandingSFTPReads"), Default<bool>(true), Any(),
                                              false);
Preference<bool> TransientFlag(TransientPreferenceStorage<bool>(), Default<bool>(false), Any(), false);
// This entry and the other Legacy ones have no Key, so their values come from the old resource
// files or the built-in default, never from the user defaults. The creator is a four-character
// code held as a number: Code("ttxt") is 0x74747874.
Preference<unsigned int> LegacyTextApplicationCreator(Pref<unsigned int>(3), Dprf<unsigned int>(3),
                                                      Default<unsigned int>(Code("ttxt")), Any(), false);
// Name and creator of the editor are two separate resources, 83 and 82, with separate defaults.
// The defaults describe one application between them, so change both or neither; the image
// editor's pair, 85 and 84, works the same way.
Preference<std::string> LegacyTextEditorName(Pref<std::string>(83), Dprf<std::string>(83),
                                             Default<std::string>(std::string("BBEdit")), Any(), false);
Preference<unsigned int> LegacyTextEditorCreator(Pref<unsigned int>(82), Dprf<unsigned int>(82),
                                                 Default<unsigned int>(Code("R*ch")), Any(), false);
Preference<std::string> LegacyImageEditorName(Pref<std::string>(85), Dprf<std::string>(85),
                                              Default<std::string>(std::string("GraphicConverter")), Any(), false);
Preference<unsigned int> LegacyImageEditorCreator(Pref<unsigned int>(84), Dprf<unsigned int>(84),
                                                  Default<unsigned int>(Code("GKON")), Any(), false);
// Reads at offset 4 of resource 24, so what lies in the first four bytes is not this creator; with
// the offset left out, the wrong code would be returned.
Preference<unsigned int> LegacyDataApplicationCreator(Pref<unsigned int>(24, 4), Dprf<unsigned int>(24, 4),
                                                      Default<unsigned int>(Code("????")), Any(), false);
Preference<bool> LegacyTextAppendExtension(Pref<bool>(44), Dprf<bool>(44), Default<bool>(false), Any(), false);
Preference<bool> LegacyBinHexAppendExtension(Pref<bool>(45), Dprf<bool>(45), Default<bool>(true), Any(), false);
Preference<bool> LegacyMacBinaryAppendExtension(Pref<bool>(46), Dprf<bool>(46), Default<bool>(true), Any(), false);
Preference<bool> LegacyDataAppendExtension(Pref<bool>(67), Dprf<bool>(67), Default<bool>(false), Any(), false);
Preference<bool> LegacyStuffItAutoDecode(Pref<bool>(5), Dprf<bool>(5), Default<bool>(true), Any(), false);
Preference<bool> LegacyMacHostAutoDecode(Pref<bool>(8), Dprf<bool>(8), Default<bool>(true), Any(), false);
Preference<bool> LegacyMacBinaryAutoDecode(Pref<bool>(7), Dprf<bool>(7), Default<bool>(true), Any(), false);
Preference<bool> LegacyAppleSingleAutoDecode(Pref<bool>(9), Dprf<bool>(9), Default<bool>(true), Any(), false);
Preference<bool> LegacyBinHexAutoDecode(Pref<bool>(10), Dprf<bool>(10), Default<bool>(true), Any(), false);
// The one entry in this table that passes true as its last argument. Keep that in mind when
// copying a neighbouring line over it.
Preference<std::string> DefaultShortcut(Key<std::string>("DefaultShortcut"), Pref<std::string>(53),
                                        Dprf<std::string>(53), Default<std::string>(std::string()), Any(), true);
// The connection type last confirmed in the connect window: 'CTX!' plain
// FTP, 'SSH!' SFTP, 'TLS!' FTP with TLS.
Preference<unsigned int> DefaultConnectionType(Key<unsigned int>("DefaultConnectionType"),
                                               Default<unsigned int>(Code("CTX!")),
                                               boost::bind(IsOneOf<unsigned int>, _1, Code("CTX!"), Code("SSH!"),
                                                           Code("TLS!")),
                                               false);
