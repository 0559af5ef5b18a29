// The copy of the chooser's local storage, on profile folders laid out as the engine lays
// them out, with databases of the engine's own schema.
#include "shell/gtk/engine/chooser_storage.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

namespace zev::shell::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOrigin = "zev://localhost";
// The engine's own records of an origin as top and frame origin (zev://localhost as the
// engine wrote it).
constexpr char kOriginBytes[] =
    "\3\0\0\0\1zev\x09\0\0\0\1localhost\0\3\0\0\0\1zev\x09\0\0\0\1localhost\0";
constexpr char kOtherOriginBytes[] =
    "\4\0\0\0\1http\x09\0\0\0\1"
    "127.0.0.1\0\4\0\0\0\1http\x09\0\0\0\1"
    "127.0.0.1\0";
const std::string kOriginFile(kOriginBytes, sizeof kOriginBytes - 1);
const std::string kOtherOriginFile(kOtherOriginBytes, sizeof kOtherOriginBytes - 1);

// UTF-16LE, as the engine stores values.
std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

void execute(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << (message ? message : "");
}

void write_database(const fs::path& path, const StoredItems& items) {
    fs::create_directories(path.parent_path());
    std::string sql =
        "PRAGMA journal_mode = WAL; CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT "
        "REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);";
    for (const auto& [key, value] : items) {
        std::string hex;
        for (unsigned char c : value) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        sql += "INSERT INTO ItemTable VALUES ('" + key + "', x'" + hex + "');";
    }
    execute(path, sql);
}

class ChooserStorage : public ::testing::Test {
  protected:
    void SetUp() override {
        profile_ = fs::temp_directory_path() /
                   ("zev-storage-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(profile_);
        origin_folder("h1/h2", kOriginFile);
        origin_folder("h3/h4", kOtherOriginFile);
    }
    void TearDown() override { fs::remove_all(profile_); }

    void origin_folder(const std::string& folder, const std::string& record) {
        fs::create_directories(profile_ / "storage" / folder);
        std::ofstream(profile_ / "storage" / folder / "origin", std::ios::binary) << record;
    }
    fs::path database(const std::string& folder = "h1/h2") const {
        return profile_ / "storage" / folder / "LocalStorage/localstorage.sqlite3";
    }
    fs::path copy() const { return profile_ / kStorageCopyName; }
    StorageStep keep() const { return keep_local_storage(profile_, kOrigin); }

    fs::path profile_;
    const StoredItems saved_{{"zev-servidores", utf16(R"([{"base":"http://a:8080"}])")},
                             {"zev-ultimo", utf16("http://a:8080")}};
};

TEST(StorageStep, CopiesWhatHoldsItemsAndRestoresWhatLostThem) {
    const Stored kept{StoredState::Kept, {{"zev-ultimo", "a"}}};
    const Stored other{StoredState::Kept, {{"zev-ultimo", "b"}}};
    const Stored missing{StoredState::Missing, {}};
    const Stored empty{StoredState::Empty, {}};
    const Stored unreadable{StoredState::Unreadable, {}};
    const struct {
        Stored database, copy;
        StorageStep step;
    } cases[] = {
        {kept, missing, StorageStep::TakeCopy}, {kept, unreadable, StorageStep::TakeCopy},
        {kept, empty, StorageStep::TakeCopy},   {kept, other, StorageStep::TakeCopy},
        {kept, kept, StorageStep::None},        {missing, kept, StorageStep::Restore},
        {empty, kept, StorageStep::Restore},    {unreadable, kept, StorageStep::Restore},
        {missing, missing, StorageStep::None},  {empty, unreadable, StorageStep::None},
        {unreadable, empty, StorageStep::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storage_step(c.database, c.copy), c.step)
            << static_cast<int>(c.database.state) << " " << static_cast<int>(c.copy.state);
}

TEST_F(ChooserStorage, AStorageWithItemsIsCopiedOnceAndTheOtherOriginsAreLeftAlone) {
    write_database(database(), saved_);
    write_database(database("h3/h4"), {{"outra", utf16("x")}});
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(read_stored(copy()).items, saved_);
    EXPECT_FALSE(fs::exists(fs::path(copy()) += ".new"));

    const auto copied = fs::last_write_time(copy());
    EXPECT_EQ(keep(), StorageStep::None);  // nothing changed: nothing written
    EXPECT_EQ(fs::last_write_time(copy()), copied);

    execute(database(), "UPDATE ItemTable SET value = x'6100' WHERE key = 'zev-ultimo'");
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(read_stored(copy()).items.at("zev-ultimo"), utf16("a"));
    EXPECT_EQ(read_stored(database("h3/h4")).items.size(), 1u);
}

TEST_F(ChooserStorage, AStorageTheEngineLostIsRestoredFromTheCopy) {
    const struct {
        const char* how;
        void (*lose)(const fs::path& database);
    } cases[] = {
        {"deleted", [](const fs::path& db) { fs::remove(db); }},
        {"emptied", [](const fs::path& db) { execute(db, "DELETE FROM ItemTable"); }},
        {"garbage", [](const fs::path& db) { std::ofstream(db) << std::string(9000, '?'); }},
        {"zero bytes", [](const fs::path& db) { std::ofstream{db}; }},
        {"no table", [](const fs::path& db) { execute(db, "DROP TABLE ItemTable"); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(database().parent_path());
        fs::remove(copy());
        write_database(database(), saved_);
        ASSERT_EQ(keep(), StorageStep::TakeCopy) << c.how;
        c.lose(database());
        // A write-ahead log of the lost database must not be read into the restored one.
        std::ofstream(fs::path(database()) += "-wal") << "stale";
        EXPECT_EQ(keep(), StorageStep::Restore) << c.how;
        EXPECT_EQ(read_stored(database()).state, StoredState::Kept) << c.how;
        EXPECT_EQ(read_stored(database()).items, saved_) << c.how;
        EXPECT_FALSE(fs::exists(fs::path(database()) += "-wal")) << c.how;
        EXPECT_EQ(keep(), StorageStep::None) << c.how;  // the copy and the database agree
    }
}

TEST_F(ChooserStorage, TheRestoredDatabaseHasTheEnginesSchemaAlone) {
    write_database(database(), saved_);
    keep();
    fs::remove(database());
    ASSERT_EQ(keep(), StorageStep::Restore);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT group_concat(sql, ';') FROM sqlite_master", -1, &statement,
                       nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT "
                 "NULL ON CONFLICT FAIL)");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(ChooserStorage, AnOriginFolderThatHasGoneIsMadeAgainWhereTheCopyCameFrom) {
    write_database(database(), saved_);
    keep();
    fs::remove_all(profile_ / "storage/h1");
    EXPECT_EQ(keep(), StorageStep::Restore);
    EXPECT_EQ(read_stored(database()).items, saved_);
}

TEST_F(ChooserStorage, WithoutACopyNothingIsMade) {
    EXPECT_EQ(keep(), StorageStep::None);  // a first start: no database yet
    write_database(database(), {});
    EXPECT_EQ(keep(), StorageStep::None);
    EXPECT_FALSE(fs::exists(copy()));
    fs::remove_all(profile_);
    EXPECT_EQ(keep(), StorageStep::None);
    EXPECT_FALSE(fs::exists(profile_));
}

TEST_F(ChooserStorage, AnUnreadableCopyIsReplacedAndNeverRestored) {
    std::ofstream(copy()) << "not a database";
    write_database(database(), saved_);
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(read_stored(copy()).items, saved_);

    std::ofstream(copy()) << "not a database";
    fs::remove(database());
    EXPECT_EQ(keep(), StorageStep::None);
    EXPECT_FALSE(fs::exists(database()));
}

}  // namespace
}  // namespace zev::shell::gtk
