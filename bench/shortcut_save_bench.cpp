// How long one save of the default shortcut list takes: 2,000 shortcuts, 50
// of them with passwords, written to the user defaults and the passwords to
// the keyring, once with 50 changed passwords and once with the passwords the
// keyring holds already; "keychain_calls" counts the keychain calls of one
// save.
//
// It needs a keyring and a home of its own; run it by hand, for example
// (one line):
//   tests/support/run-isolated dbus-run-session -- sh -c 'printf pw |
//     gnome-keyring-daemon --unlock --components=secrets >/dev/null; build/bench/shortcut_save_bench'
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

// 2,000 shortcuts; every 40th has a password (ending in the round), the
// others a user without one ("user:@").
ShortcutCollectionPtr DefaultList(int round)
{
    auto list = boost::make_shared<ShortcutCollection>("");
    for (size_t i = 0; i < 2000; ++i) {
        const bool password = i % 40 == 0;
        const std::string url = std::string(i % 3 == 0 ? "sftp://" : "ftp://") + "user" + std::to_string(i % 50) +
                                (password ? ":secret-" + std::to_string(i) + "-" + std::to_string(round) : ":") +
                                "@host" + std::to_string(i) + ".example.com/pub/" + std::to_string(i) + "/";
        auto location = boost::make_shared<RemoteItemSpec>(url, Utilities::TextEncodingList(Utilities::encodingUTF8),
                                                           SecurityOptionsOptionalPtr(), std::vector<const IProtocol*>());
        list->Append(boost::make_shared<Shortcut>("Server " + std::to_string(i),
                                                  boost::make_shared<ItemAccessSpec>(location, SessionOptions()),
                                                  "ID-" + std::to_string(i)));
    }
    return list;
}

void Save(const ShortcutCollectionPtr& list)
{
    auto preferences = boost::make_shared<ShortcutCollectionPreferences>();
    preferences->SetDefault(true);
    ShortcutCollectionSavedData::SaveToCFPreferences(list, preferences, kUserShortcutsKey, kShortcutsDomain);
}

// Every save with 50 changed passwords: each is written to the keyring.
void SaveWithChangedPasswords(benchmark::State& state)
{
    static int round = 0;
    const uint64_t callsBefore = ShortcutKeychainCalls();
    for (auto _ : state) {
        state.PauseTiming();
        const ShortcutCollectionPtr list = DefaultList(++round);
        state.ResumeTiming();
        Save(list);
    }
    state.counters["keychain_calls"] = double(ShortcutKeychainCalls() - callsBefore) / double(state.iterations());
}

// The usual save after an edit: the 50 passwords are those the keyring holds.
void SaveWithStoredPasswords(benchmark::State& state)
{
    const ShortcutCollectionPtr list = DefaultList(0);
    Save(list);
    const uint64_t callsBefore = ShortcutKeychainCalls();
    for (auto _ : state) Save(list);
    state.counters["keychain_calls"] = double(ShortcutKeychainCalls() - callsBefore) / double(state.iterations());
}

}  // namespace

BENCHMARK(SaveWithChangedPasswords)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveWithStoredPasswords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
