#include "platform/secret_service.h"

#include "platform/glib_holders.h"
#include "platform/system_log.h"

// The calls by D-Bus object path sit behind this switch; they let every call
// work on fresh proxies, so no cached lock state is ever trusted.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace platform {

namespace {

const SecretSchema* InternetPasswordSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = kInternetPasswordSchema;
        s.flags = SECRET_SCHEMA_NONE;
        const std::pair<const char*, SecretSchemaAttributeType> attributes[] = {
            {kSecretServer, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretAccount, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretPath, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretPort, SECRET_SCHEMA_ATTRIBUTE_INTEGER},
            {kSecretProtocol, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretAuthType, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretCreator, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretFileType, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kSecretCustomIcon, SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},
        };
        size_t index = 0;
        for (const auto& [name, type] : attributes) {
            s.attributes[index].name = name;
            s.attributes[index].type = type;
            ++index;
        }
        return s;
    }();
    return &schema;
}

using glib::ErrorHolder;
using glib::HashTablePtr;
using glib::ObjectPtr;
using glib::StrvPtr;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Failures of the bus itself, or of a service that is not there.
bool IsUnreachable(const GError* error)
{
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_FILE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
            return true;
        default:
            return false;
        }
    }
    return error->domain == G_IO_ERROR &&
           (error->code == G_IO_ERROR_CLOSED || error->code == G_IO_ERROR_NOT_FOUND ||
            error->code == G_IO_ERROR_CONNECTION_REFUSED || error->code == G_IO_ERROR_TIMED_OUT);
}

SecretStatus StatusOf(const GError* error)
{
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            return SecretStatus::Locked;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return SecretStatus::NotFound;
        default:
            return SecretStatus::Failed;
        }
    }
    if (IsUnreachable(error)) return SecretStatus::Unavailable;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return SecretStatus::Locked;
        case G_DBUS_ERROR_UNKNOWN_OBJECT:
            return SecretStatus::NotFound;
        default:
            return SecretStatus::Failed;
        }
    }
    // A prompt that was dismissed comes back as a cancellation.
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) return SecretStatus::Locked;
    return SecretStatus::Failed;
}

// The first time the keyring cannot be reached, and each time the reason
// changes, the log says why; a program without a keyring asks it often.
void LogUnavailable(const std::string& message)
{
    static std::mutex mutex;
    static std::string lastMessage;
    std::lock_guard lock(mutex);
    if (message == lastMessage) return;
    lastMessage = message;
    SystemLog(kLogSubsystem, "keychain", LogLevel::Error, "The keyring (Secret Service) is not available: " + message);
}

SecretResult ResultOf(const GError* error, SecretStatus fallback = SecretStatus::Failed)
{
    if (error == nullptr) return {fallback, "the keyring gave no answer"};
    SecretResult result{StatusOf(error), error->message != nullptr ? error->message : ""};
    if (result.status == SecretStatus::Unavailable) LogUnavailable(result.message);
    return result;
}

// The unique bus name of the process that answers for the Secret Service
// now; empty when none does.
std::string CurrentServiceOwner(GDBusConnection* bus)
{
    ErrorHolder error;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", "org.freedesktop.secrets"),
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                                                  nullptr, &error.error);
    if (reply == nullptr) return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string text = owner != nullptr ? owner : "";
    g_variant_unref(reply);
    return text;
}

// The service, with a session for passing secrets. Unavailable when the bus
// or the service cannot be reached; a later call tries again.
//
// libsecret keeps one service object with its session for the process. A
// keyring daemon that stopped took that session with it, and one started
// since knows nothing of it: every call on the old object would fail. The
// process that answers is therefore compared with the one the session was
// opened with, on every call (the proxy's own record of it follows only a
// GLib main loop, which need not run), and a new one gets a new session.
ObjectPtr<SecretService> Connect(SecretResult& result)
{
    static std::mutex mutex;
    static GDBusConnection* bus = nullptr;
    static std::string sessionOwner;
    std::lock_guard lock(mutex);
    if (bus == nullptr) {
        // libsecret talks over the shared session-bus connection, which by
        // default ends the process when the bus goes away: a transfer in
        // progress must not end because the keyring's bus did. The one
        // reference kept here keeps that connection (and the setting).
        ErrorHolder error;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error.error);
        if (bus == nullptr) {
            result = {SecretStatus::Unavailable, error.error != nullptr ? error.error->message : "no session bus"};
            LogUnavailable(result.message);
            return nullptr;
        }
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    }
    const std::string owner = CurrentServiceOwner(bus);
    if (owner.empty() || owner != sessionOwner) {
        // Gone or replaced: the kept session is of no use any more.
        if (!sessionOwner.empty()) secret_service_disconnect();
        sessionOwner.clear();
        if (owner.empty()) {
            result = {SecretStatus::Unavailable, "no keyring service runs on the session bus"};
            LogUnavailable(result.message);
            return nullptr;
        }
    }
    ErrorHolder error;
    ObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error.error));
    if (!service) {
        // Whatever stops the service from opening a session means it is not
        // there for us.
        result = ResultOf(error.error);
        result.status = SecretStatus::Unavailable;
        LogUnavailable(result.message);
        return nullptr;
    }
    sessionOwner = owner;
    result = {};
    return service;
}

ObjectPtr<SecretItem> ItemProxy(SecretService* service, const std::string& item, SecretResult& result)
{
    ErrorHolder error;
    ObjectPtr<SecretItem> proxy(
        secret_item_new_for_dbus_path_sync(service, item.c_str(), SECRET_ITEM_NONE, nullptr, &error.error));
    if (!proxy) result = ResultOf(error.error, SecretStatus::NotFound);
    return proxy;
}

// The strings of a key's attributes; the table points into it.
class AttributeTable {
public:
    AttributeTable(const InternetPasswordKey& key, bool storeAll)
    {
        mValues = {
            {kSecretServer, key.server},
            {kSecretAccount, key.account},
            {kSecretPath, key.path},
            {kSecretProtocol, key.protocol},
        };
        if (key.port || storeAll) mValues[kSecretPort] = std::to_string(key.port.value_or(0));
        if (key.authType || storeAll) mValues[kSecretAuthType] = key.authType.value_or("");
        fill();
    }
    explicit AttributeTable(std::map<std::string, std::string> values) : mValues(std::move(values)) { fill(); }

    GHashTable* get() const { return mTable.get(); }

private:
    void fill()
    {
        mTable.reset(g_hash_table_new(g_str_hash, g_str_equal));
        for (const auto& [name, value] : mValues) {
            g_hash_table_insert(mTable.get(), const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
        }
    }

    std::map<std::string, std::string> mValues;
    HashTablePtr mTable;
};

ValuePtr MakeValue(const std::string& password)
{
    // The length is passed, so any byte (a NUL included) is kept.
    return ValuePtr(secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
}

}  // namespace

SecretResult FindInternetPasswords(const InternetPasswordKey& key, const std::string& collection,
                                   std::vector<std::string>& items)
{
    items.clear();
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    AttributeTable attributes(key, false);
    ErrorHolder error;
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    gboolean found = secret_service_search_for_dbus_paths_sync(service.get(), InternetPasswordSchema(),
                                                               attributes.get(), nullptr, &unlocked, &locked,
                                                               &error.error);
    StrvPtr unlockedOwner(unlocked);
    StrvPtr lockedOwner(locked);
    if (!found && error.error != nullptr) return ResultOf(error.error);
    // An item's path is its keyring's path and one more element.
    const std::string prefix = collection.empty() ? std::string() : collection + "/";
    for (gchar** path = unlocked; path != nullptr && *path != nullptr; ++path) {
        std::string_view text(*path);
        if (text.substr(0, prefix.size()) == prefix) items.emplace_back(text);
    }
    return {};
}

SecretResult DefaultSecretCollection(std::string& collection)
{
    collection.clear();
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    ErrorHolder error;
    gchar* path = secret_service_read_alias_dbus_path_sync(service.get(), "default", nullptr, &error.error);
    if (path == nullptr) {
        if (error.error != nullptr) return ResultOf(error.error);
        return {SecretStatus::NotFound, "the service has no default keyring"};
    }
    collection = glib::TakeString(path);
    return {};
}

SecretResult CreateInternetPassword(const std::string& collection, const InternetPasswordKey& key,
                                    const std::string& label, const std::string& password, std::string& item)
{
    item.clear();
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    ErrorHolder error;
    ObjectPtr<SecretCollection> keyring(secret_collection_new_for_dbus_path_sync(
        service.get(), collection.c_str(), SECRET_COLLECTION_NONE, nullptr, &error.error));
    if (!keyring) return ResultOf(error.error, SecretStatus::NotFound);
    if (secret_collection_get_locked(keyring.get())) return {SecretStatus::Locked, "the keyring is locked"};
    AttributeTable attributes(key, true);
    auto value = MakeValue(password);
    ObjectPtr<SecretItem> created(secret_item_create_sync(keyring.get(), InternetPasswordSchema(), attributes.get(),
                                                          label.c_str(), value.get(), SECRET_ITEM_CREATE_NONE,
                                                          nullptr, &error.error));
    if (!created) return ResultOf(error.error);
    item = g_dbus_proxy_get_object_path(G_DBUS_PROXY(created.get()));
    return {};
}

SecretResult ReadSecret(const std::string& item, std::string& password)
{
    password.clear();
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    ErrorHolder error;
    ValuePtr value(secret_service_get_secret_for_dbus_path_sync(service.get(), item.c_str(), nullptr, &error.error));
    if (!value) {
        if (error.error != nullptr) return ResultOf(error.error);
        // No value and no error: the item is gone, or the service keeps the
        // secret of a locked item back.
        auto proxy = ItemProxy(service.get(), item, result);
        if (!proxy) return result;
        if (secret_item_get_locked(proxy.get())) return {SecretStatus::Locked, "the keyring is locked"};
        return {SecretStatus::Failed, "the keyring gave no secret"};
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    password.assign(bytes, length);
    return {};
}

SecretResult WriteSecret(const std::string& item, const std::string& password)
{
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    auto proxy = ItemProxy(service.get(), item, result);
    if (!proxy) return result;
    if (secret_item_get_locked(proxy.get())) return {SecretStatus::Locked, "the keyring is locked"};
    auto value = MakeValue(password);
    ErrorHolder error;
    if (!secret_item_set_secret_sync(proxy.get(), value.get(), nullptr, &error.error)) return ResultOf(error.error);
    return {};
}

SecretResult ReadSecretAttributes(const std::string& item, std::map<std::string, std::string>& attributes)
{
    attributes.clear();
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    auto proxy = ItemProxy(service.get(), item, result);
    if (!proxy) return result;
    HashTablePtr table(secret_item_get_attributes(proxy.get()));
    if (!table) return {SecretStatus::NotFound, "the item has no attributes"};
    GHashTableIter iterator;
    gpointer name = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iterator, table.get());
    while (g_hash_table_iter_next(&iterator, &name, &value)) {
        attributes[static_cast<const char*>(name)] = static_cast<const char*>(value);
    }
    return {};
}

SecretResult UpdateSecretAttributes(const std::string& item, const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> attributes;
    SecretResult result = ReadSecretAttributes(item, attributes);
    if (!result.ok()) return result;
    for (const auto& [name, value] : changes) attributes[name] = value;
    auto service = Connect(result);
    if (!service) return result;
    auto proxy = ItemProxy(service.get(), item, result);
    if (!proxy) return result;
    // Without a schema the attributes are written as they are, the item's
    // schema name ("xdg:schema") among them, so the item stays ours.
    AttributeTable table(std::move(attributes));
    ErrorHolder error;
    if (!secret_item_set_attributes_sync(proxy.get(), nullptr, table.get(), nullptr, &error.error)) {
        return ResultOf(error.error);
    }
    return {};
}

SecretResult SetSecretLabel(const std::string& item, const std::string& label)
{
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    auto proxy = ItemProxy(service.get(), item, result);
    if (!proxy) return result;
    ErrorHolder error;
    if (!secret_item_set_label_sync(proxy.get(), label.c_str(), nullptr, &error.error)) return ResultOf(error.error);
    return {};
}

SecretResult DeleteSecret(const std::string& item)
{
    SecretResult result;
    auto service = Connect(result);
    if (!service) return result;
    ErrorHolder error;
    if (!secret_service_delete_item_dbus_path_sync(service.get(), item.c_str(), nullptr, &error.error)) {
        return ResultOf(error.error);
    }
    return {};
}

}  // namespace platform
