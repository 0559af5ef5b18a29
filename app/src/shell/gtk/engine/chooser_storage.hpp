// A last good copy of the chooser page's browser storage (the saved servers), kept in the
// profile folder beside the engine's own database.
//
// The engine keeps the local storage of an origin in an SQLite database,
// storage/<hash>/<hash>/LocalStorage/localstorage.sqlite3 under the profile folder, and an
// `origin` file in the origin's folder that names the origin. When it cannot open that database
// (a full disk, a file it cannot read), the page sees an empty storage, and when the engine
// closes the storage (at the latest when the app ends) it takes the database for empty and
// deletes it; a database it finds corrupt it deletes at once. So at each start, before the engine
// opens it, the app copies a database that holds items, and puts the copy back in place of one that
// is missing, empty or unreadable.
//
// Plain C++ and SQLite, no GTK: the unit tests use it on folders of their own.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zev::shell::gtk {

// Key -> value, the value as the engine stores it (UTF-16 bytes).
using StoredItems = std::map<std::string, std::string>;

enum class StoredState { Missing, Unreadable, Empty, Kept };

struct Stored {
    StoredState state = StoredState::Missing;
    StoredItems items;
};

// What a local-storage database (or the copy) holds. Nothing is written to it, though SQLite
// may fold a write-ahead log left behind into it.
Stored read_stored(const std::filesystem::path& database);

enum class StorageStep { None, TakeCopy, Restore };

// A database with items is copied unless the copy holds the same; one without items, or that
// cannot be read, is replaced by a copy with items.
StorageStep storage_step(const Stored& database, const Stored& copy);

// The file name of the copy inside the profile folder.
inline constexpr const char* kStorageCopyName = "chooser-storage.sqlite3";

// Runs the step for the local storage of `origin` ("scheme://host", no port) in the profile
// folder. Returns what it did; a step that fails leaves the files as they were.
StorageStep keep_local_storage(const std::filesystem::path& profile, std::string_view origin);

}  // namespace zev::shell::gtk
