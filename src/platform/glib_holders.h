// Owners of what GLib, GIO and libsecret calls hand back, for the platform
// files that make those calls (and no other code: GLib stays in this layer).
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace platform::glib {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct StrvFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};
using StrvPtr = std::unique_ptr<gchar*, StrvFree>;

struct StringFree {
    void operator()(gchar* text) const { g_free(text); }
};
using StringPtr = std::unique_ptr<gchar, StringFree>;

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

// The error a call may set through &holder.error, freed with the holder.
struct ErrorHolder {
    GError* error = nullptr;
    ErrorHolder() = default;
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
    ~ErrorHolder()
    {
        if (error != nullptr) g_error_free(error);
    }
    std::string message() const { return error != nullptr && error->message != nullptr ? error->message : ""; }
};

// The text of a string the caller must free, freed; "" for none.
inline std::string TakeString(gchar* text)
{
    StringPtr owner(text);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace platform::glib
