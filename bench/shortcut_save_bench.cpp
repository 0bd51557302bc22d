// How long one save of the default shortcut list takes: 2,000 shortcuts, 50
// of them with passwords, written to the user defaults and the passwords to
// the keyring; the counter "keychain_stores" is the number of passwords the
// save handed to the keyring.
//
// It needs a keyring and a home of its own; run it by hand, for example:
//   tests/support/run-isolated dbus-run-session -- sh -c \
//     'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; build/bench/shortcut_save_bench'
#include "core/text_encoding.h"
#include "model/item_access_spec.h"
#include "model/protocol.h"
#include "model/remote_item_spec.h"
#include "shortcuts/shortcut_collection_saved_data.h"
#include "shortcuts/shortcut_keychain.h"
#include "shortcuts/storage_names.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace {

ShortcutCollectionPtr DefaultList(size_t count, size_t withPasswords)
{
    auto list = boost::make_shared<ShortcutCollection>("");
    for (size_t i = 0; i < count; ++i) {
        // "user:@" is a user without a password; every 40th carries one.
        const bool password = i % (count / withPasswords) == 0 && i / (count / withPasswords) < withPasswords;
        const std::string url = std::string(i % 3 == 0 ? "sftp://" : "ftp://") + "user" + std::to_string(i % 50) +
                                (password ? ":secret-" + std::to_string(i) : ":") + "@host" + std::to_string(i) +
                                ".example.com/pub/" + std::to_string(i) + "/";
        auto location = boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                           SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
        list->Append(boost::make_shared<Shortcut>("Server " + std::to_string(i),
                                                  boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                                  "ID-" + std::to_string(i)));
    }
    return list;
}

void SaveDefaultList(benchmark::State& state)
{
    const ShortcutCollectionPtr list = DefaultList(2000, 50);
    const auto preferences = boost::make_shared<ShortcutCollectionPreferences>();
    preferences->SetDefault(true);
    const uint64_t storesBefore = ShortcutKeychainStoresAttempted();
    for (auto _ : state) {
        ShortcutCollectionSavedData::SaveToCFPreferences(list, preferences, kUserShortcutsKey, kShortcutsDomain);
    }
    state.counters["keychain_stores"] =
        double(ShortcutKeychainStoresAttempted() - storesBefore) / double(state.iterations());
}

}  // namespace

BENCHMARK(SaveDefaultList)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
