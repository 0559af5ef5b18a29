// A last good copy of the chooser page's browser storage (the saved servers), kept in the
// profile folder beside the engine's own database.
//
// The engine keeps the local storage of an origin in an SQLite database,
// storage/<hash>/<hash>/LocalStorage/localstorage.sqlite3 under the profile folder, the hash
// made from the origin and the profile's salt (storage_salt.hpp). When it cannot open that database
// (a full disk, a file it cannot read), the page sees an empty storage, and when the engine
// closes the storage (at the latest when the app ends) it takes the database for empty and
// deletes it; a database it finds corrupt it deletes at once. So at each start, before the engine
// opens it, the app copies a database that holds items, and puts the copy back in place of one that
// is missing, empty or unreadable. A lost salt is written back from the copy, so that the
// engine reads the folder it read before; a database that lost servers without the operator
// gets them back (saved_list.hpp); a few generations of the copy are kept.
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

enum class StorageStep { None, TakeCopy, Restore, Recover };

// A database with items is copied unless the copy holds the same; one without items, or that
// cannot be read, is replaced by a copy with items; one that lost servers the operator did not
// remove gets them back from the copy (and is copied then).
StorageStep storage_step(const Stored& database, const Stored& copy);

// The file name of the copy inside the profile folder; older generations add ".1", ".2".
inline constexpr const char* kStorageCopyName = "chooser-storage.sqlite3";
inline constexpr int kStorageCopyGenerations = 3;

// Runs the step for the local storage of `origin` ("scheme://host", no port) in the profile
// folder, in the folder the engine will read. Returns what it did; a step that fails leaves the
// files as they were.
StorageStep keep_local_storage(const std::filesystem::path& profile, std::string_view origin);

}  // namespace zev::shell::gtk
