#include "shell/gtk/engine/chooser_storage.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/gtk/engine/saved_list.hpp"
#include "shell/gtk/engine/storage_salt.hpp"

namespace zev::shell::gtk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "localstorage.sqlite3";

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// An existing database, never created here.
Database open_existing(const fs::path& path) {
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Database held(db);
    if (result != SQLITE_OK) return nullptr;
    return held;
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    return Statement(statement);
}

// Runs one statement with an optional text parameter; true when it ran to its end.
bool run(sqlite3* db, const char* sql, const std::string* text = nullptr) {
    Statement statement = prepare(db, sql);
    if (!statement) return false;
    if (text && sqlite3_bind_text(statement.get(), 1, text->c_str(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK)
        return false;
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW)
        result = sqlite3_step(statement.get());
    return result == SQLITE_DONE;
}

std::string column(sqlite3_stmt* statement, int index) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
    return bytes ? std::string(bytes,
                               static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                 : std::string();
}

bool checked(sqlite3* db) {
    Statement check = prepare(db, "PRAGMA quick_check");
    return check && sqlite3_step(check.get()) == SQLITE_ROW && column(check.get(), 0) == "ok";
}

std::optional<StoredItems> items_of(sqlite3* db) {
    Statement select = prepare(db, "SELECT key, value FROM ItemTable");
    if (!select) return std::nullopt;
    StoredItems items;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(select.get())) == SQLITE_ROW)
        items[column(select.get(), 0)] = column(select.get(), 1);
    if (result != SQLITE_DONE) return std::nullopt;
    return items;
}

// The salt under which the copy was taken, so that a lost salt file can be written again and
// the engine finds its folders where they were.
std::optional<std::string> copied_salt(const fs::path& copy) {
    if (!fs::exists(copy)) return std::nullopt;
    Database db = open_existing(copy);
    Statement select = db ? prepare(db.get(), "SELECT salt FROM copied_from") : nullptr;
    if (!select || sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
    std::string salt = column(select.get(), 0);
    if (salt.size() != kSaltBytes) return std::nullopt;
    return salt;
}

// Writes items into an existing database (the engine's table replaces a key's old value).
bool write_items(const fs::path& database, const StoredItems& items) {
    Database db = open_existing(database);
    if (!db || !run(db.get(), "BEGIN")) return false;
    for (const auto& [key, value] : items) {
        Statement insert = prepare(db.get(), "INSERT INTO ItemTable VALUES (?1, ?2)");
        if (!insert ||
            sqlite3_bind_text(insert.get(), 1, key.c_str(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK ||
            sqlite3_bind_blob(insert.get(), 2, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK ||
            sqlite3_step(insert.get()) != SQLITE_DONE)
            return false;  // closing without COMMIT rolls back
    }
    return run(db.get(), "COMMIT");
}

fs::path with_suffix(fs::path path, const char* suffix) {
    path += suffix;
    return path;
}

bool flushed(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A compacted copy of `source` in a temporary file beside `target`, with `finish` run on it;
// the caller puts it in place.
template <class Finish>
std::optional<fs::path> compacted_copy(const fs::path& source, const fs::path& target,
                                       Finish finish) {
    const fs::path temporary = with_suffix(target, ".new");
    std::error_code error;
    fs::remove(temporary, error);
    bool done = false;
    if (Database from = open_existing(source)) {
        const std::string name = temporary.string();
        done = run(from.get(), "VACUUM INTO ?1", &name);
    }
    if (done) {
        // One transaction and no syncs of SQLite's own: the file is flushed once, whole.
        Database copy = open_existing(temporary);
        done = copy && run(copy.get(), "PRAGMA journal_mode = DELETE") &&
               run(copy.get(), "PRAGMA synchronous = OFF") && run(copy.get(), "BEGIN") &&
               finish(copy.get()) && run(copy.get(), "COMMIT");
    }
    if (done) done = flushed(temporary);
    if (done) return temporary;
    fs::remove(temporary, error);
    return std::nullopt;
}

// Replaces target by the complete file in one step.
bool replace(const fs::path& temporary, const fs::path& target) {
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

fs::path generation(const fs::path& copy, int n) {
    return n == 0 ? copy : with_suffix(copy, ("." + std::to_string(n)).c_str());
}

// The newest copy that holds items, of the few generations kept.
fs::path newest_kept(const fs::path& copy) {
    for (int n = 0; n < kStorageCopyGenerations; ++n)
        if (read_stored(generation(copy, n)).state == StoredState::Kept) return generation(copy, n);
    return copy;
}

// The database gets a lineage mark of its own unless it has one; then it is copied, and the
// older copies move down one generation.
bool take_copy(const fs::path& database, const Stored& stored, std::string_view salt,
               const fs::path& copy) {
    if (!stored.items.count(kLineageKey) &&
        !write_items(database, {{kLineageKey, new_lineage_mark()}}))
        return false;
    const auto temporary = compacted_copy(database, copy, [&](sqlite3* db) {
        if (!run(db, "CREATE TABLE copied_from (salt BLOB NOT NULL)")) return false;
        Statement insert = prepare(db, "INSERT INTO copied_from VALUES (?1)");
        return insert &&
               sqlite3_bind_blob(insert.get(), 1, salt.data(), static_cast<int>(salt.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK &&
               sqlite3_step(insert.get()) == SQLITE_DONE;
    });
    if (!temporary) return false;
    std::error_code error;
    for (int n = kStorageCopyGenerations - 1; n > 0; --n)
        if (fs::exists(generation(copy, n - 1), error))
            fs::rename(generation(copy, n - 1), generation(copy, n), error);
    return replace(*temporary, copy);
}

bool restore(const fs::path& copy, const fs::path& database) {
    std::error_code error;
    fs::create_directories(database.parent_path(), error);
    const auto temporary = compacted_copy(
        copy, database, [](sqlite3* db) { return run(db, "DROP TABLE copied_from"); });
    if (!temporary) return false;
    // What the engine left beside the old database must not be read into the restored one.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        fs::remove(with_suffix(database, suffix), error);
    return replace(*temporary, database);
}

}  // namespace

Stored read_stored(const fs::path& database) {
    std::error_code error;
    if (!fs::exists(fs::status(database, error))) return {};
    if (!fs::is_regular_file(fs::status(database, error))) return {StoredState::Unreadable, {}};
    Database db = open_existing(database);
    if (!db || !run(db.get(), "PRAGMA query_only = 1") || !checked(db.get()))
        return {StoredState::Unreadable, {}};
    auto items = items_of(db.get());
    if (!items) return {StoredState::Unreadable, {}};
    if (items->empty()) return {StoredState::Empty, {}};
    return {StoredState::Kept, std::move(*items)};
}

StorageStep storage_step(const Stored& database, const Stored& copy) {
    const bool copy_kept = copy.state == StoredState::Kept;
    if (database.state == StoredState::Kept) {
        if (copy_kept && recovered_items(database.items, copy.items)) return StorageStep::Recover;
        // A copy without a lineage mark (from before marks) is taken again, with one.
        const bool same = copy_kept && copy.items == database.items;
        return same && database.items.count(kLineageKey) ? StorageStep::None
                                                         : StorageStep::TakeCopy;
    }
    return copy_kept ? StorageStep::Restore : StorageStep::None;
}

StorageStep keep_local_storage(const fs::path& profile, std::string_view origin) {
    const fs::path copy = newest_kept(profile / kStorageCopyName);
    const Stored copied = read_stored(copy);
    // Without a salt the engine would make a new one and read new, empty folders: the copy's
    // salt goes back (a new one when it has none), so that the folder is known.
    auto salt = read_salt(profile);
    if (!salt && copied.state == StoredState::Kept) {
        salt = copied_salt(copy).value_or(new_salt());
        if (!write_salt(profile, *salt)) return StorageStep::None;
    }
    if (!salt) return StorageStep::None;
    const fs::path database =
        profile / storage_folder(origin, *salt) / "LocalStorage" / kDatabaseName;
    const Stored stored = read_stored(database);
    const fs::path newest = profile / kStorageCopyName;
    switch (storage_step(stored, copied)) {
        case StorageStep::TakeCopy:
            return take_copy(database, stored, *salt, newest) ? StorageStep::TakeCopy
                                                              : StorageStep::None;
        case StorageStep::Restore:
            return restore(copy, database) ? StorageStep::Restore : StorageStep::None;
        case StorageStep::Recover: {
            const StoredItems items = *recovered_items(stored.items, copied.items);
            const bool done = write_items(database, items) &&
                              take_copy(database, read_stored(database), *salt, newest);
            return done ? StorageStep::Recover : StorageStep::None;
        }
        case StorageStep::None:
            break;
    }
    return StorageStep::None;
}

}  // namespace zev::shell::gtk
