#include "shell/gtk/engine/chooser_storage.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "core/small_file.hpp"

namespace zev::shell::gtk {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "localstorage.sqlite3";
constexpr std::size_t kMaxOriginFileBytes = 4096;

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

// How the engine writes an origin into the `origin` file of the origin's folder: the top
// origin, then the frame's, each as scheme and host (a 32-bit little-endian length, a byte 1
// for 8-bit characters, the characters) and a byte 0 for "no port".
std::string origin_record(std::string_view origin) {
    const std::size_t separator = origin.find("://");
    if (separator == std::string_view::npos) return {};
    std::string one;
    for (std::string_view part : {origin.substr(0, separator), origin.substr(separator + 3)}) {
        const auto length = static_cast<std::uint32_t>(part.size());
        for (int shift = 0; shift < 32; shift += 8)
            one += static_cast<char>((length >> shift) & 0xff);
        one += '\1';
        one += part;
    }
    one += '\0';
    return one + one;
}

// The origin's folder, relative to the profile ("storage/<hash>/<hash>").
std::optional<fs::path> origin_folder(const fs::path& profile, const std::string& record) {
    std::error_code error;
    for (const auto& top : fs::directory_iterator(profile / "storage", error)) {
        if (!top.is_directory(error)) continue;
        for (const auto& frame : fs::directory_iterator(top.path(), error)) {
            if (read_small_file(frame.path() / "origin", kMaxOriginFileBytes) == record)
                return fs::relative(frame.path(), profile, error);
        }
    }
    return std::nullopt;
}

// The folder that the copy was taken from, for a profile whose origin folder has gone.
std::optional<fs::path> copied_from(const fs::path& copy) {
    if (!fs::exists(copy)) return std::nullopt;
    Database db = open_existing(copy);
    Statement select = db ? prepare(db.get(), "SELECT folder FROM copied_from") : nullptr;
    if (!select || sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
    const fs::path folder = column(select.get(), 0);
    if (folder.empty() || folder.is_absolute()) return std::nullopt;
    for (const auto& part : folder)
        if (part == "..") return std::nullopt;
    return folder;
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

bool take_copy(const fs::path& database, const fs::path& folder, const fs::path& copy) {
    const auto temporary = compacted_copy(database, copy, [&](sqlite3* db) {
        const std::string name = folder.generic_string();
        return run(db, "CREATE TABLE copied_from (folder TEXT NOT NULL)") &&
               run(db, "INSERT INTO copied_from VALUES (?1)", &name);
    });
    return temporary && replace(*temporary, copy);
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
    if (database.state == StoredState::Kept)
        return copy_kept && copy.items == database.items ? StorageStep::None
                                                         : StorageStep::TakeCopy;
    return copy_kept ? StorageStep::Restore : StorageStep::None;
}

StorageStep keep_local_storage(const fs::path& profile, std::string_view origin) {
    const fs::path copy = profile / kStorageCopyName;
    auto folder = origin_folder(profile, origin_record(origin));
    if (!folder) folder = copied_from(copy);
    if (!folder) return StorageStep::None;
    const fs::path database = profile / *folder / "LocalStorage" / kDatabaseName;
    switch (storage_step(read_stored(database), read_stored(copy))) {
        case StorageStep::TakeCopy:
            return take_copy(database, *folder, copy) ? StorageStep::TakeCopy : StorageStep::None;
        case StorageStep::Restore:
            return restore(copy, database) ? StorageStep::Restore : StorageStep::None;
        case StorageStep::None:
            break;
    }
    return StorageStep::None;
}

}  // namespace zev::shell::gtk
