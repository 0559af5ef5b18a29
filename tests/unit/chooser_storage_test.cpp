// The copy of the chooser's local storage, on profile folders laid out as the engine lays
// them out, with databases of the engine's own schema.
#include "shell/gtk/engine/chooser_storage.hpp"

#include "shell/gtk/engine/saved_list.hpp"
#include "shell/gtk/engine/storage_salt.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

namespace zev::shell::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOrigin = "zev://localhost";
// The length is passed because these are raw bytes, not text. The folder name spelled out in the
// StorageFolder test belongs to this salt together with kOrigin, so changing either one breaks
// that literal.
const std::string kSalt("\x99\x81\xe5\xe6\x03\x1c\x17\xdb", 8);

// UTF-16LE, as the engine stores values.
std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// sqlite3_open creates a missing file, so this also makes new databases. A failed ASSERT returns
// from this helper alone: the test is marked as failed but its body carries on.
void execute(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // Closed ahead of the assertion, which would otherwise return with the connection open.
    // Closing the last connection also folds the write-ahead log into the main file, so the tests
    // can then delete or overwrite that one file.
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << (message ? message : "");
}

void write_database(const fs::path& path, const StoredItems& items) {
    fs::create_directories(path.parent_path());
    std::string sql =
        "PRAGMA journal_mode = WAL; CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT "
        "REPLACE, value BLOB NOT NULL ON CONFLICT FAIL);";
    // Values go in as hex blob literals because UTF-16 text is full of zero bytes, and the first
    // of them would end the SQL passed on as a C string.
    for (const auto& [key, value] : items) {
        std::string hex;
        // Unsigned, so that a byte above 0x7f does not become a negative index. The letter a
        // (0x61) gives digits[6] and digits[1], hence "61".
        for (unsigned char c : value) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        // The key is pasted between quotes without escaping, so a key used in these tests must not
        // hold an apostrophe.
        sql += "INSERT INTO ItemTable VALUES ('" + key + "', x'" + hex + "');";
    }
    execute(path, sql);
}

class ChooserStorage : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run in parallel out of each other's
        // folders.
        profile_ = fs::temp_directory_path() /
                   ("zev-storage-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(profile_);
        // The profile folder does not exist at this point, so write_salt has to make it. Tests
        // that write straight to copy() rely on that.
        ASSERT_TRUE(write_salt(profile_, kSalt));
    }
    void TearDown() override { fs::remove_all(profile_); }

    // The database of an origin where the engine reads it under the salt.
    fs::path database(const std::string& origin = kOrigin, const std::string& salt = kSalt) const {
        // storage_folder gives a relative path of three parts, the origin's name standing in it
        // twice, so the database lies in LocalStorage below the inner of two folders of equal
        // name.
        return profile_ / storage_folder(origin, salt) / "LocalStorage/localstorage.sqlite3";
    }
    fs::path copy() const { return profile_ / kStorageCopyName; }
    StorageStep keep() const { return keep_local_storage(profile_, kOrigin); }

    fs::path profile_;
    const StoredItems saved_{{"zev-servidores", utf16(R"([{"base":"http://a:8080"}])")},
                             {"zev-ultimo", utf16("http://a:8080")}};
    // Items as read back, with the lineage mark that the copy gave the database.
    StoredItems kept(const fs::path& db) const {
        // The mark's value is not known beforehand, so it is taken out to let the rest be compared
        // with what a test wrote. Erasing an absent key does nothing, so databases without a mark
        // work too.
        StoredItems items = read_stored(db).items;
        items.erase(kLineageKey);
        return items;
    }
};

// The decision alone, without files: each row gives the state of the database, then that of the
// copy. A database with items is copied unless the copy equals it, one without items is restored
// from a copy that has some, and with items on neither side nothing happens.
TEST(StorageStep, CopiesWhatHoldsItemsAndRestoresWhatLostThem) {
    const Stored kept{StoredState::Kept, {{"zev-ultimo", "a"}, {kLineageKey, "1"}}};
    const Stored other{StoredState::Kept, {{"zev-ultimo", "b"}, {kLineageKey, "1"}}};
    // Without the lineage mark, even two equal sides give TakeCopy, whereas the marked pair gives
    // None.
    const Stored unmarked{StoredState::Kept, {{"zev-ultimo", "a"}}};
    const Stored missing{StoredState::Missing, {}};
    const Stored empty{StoredState::Empty, {}};
    const Stored unreadable{StoredState::Unreadable, {}};
    const struct {
        Stored database, copy;
        StorageStep step;
    } cases[] = {
        {kept, missing, StorageStep::TakeCopy},
        {kept, unreadable, StorageStep::TakeCopy},
        {kept, empty, StorageStep::TakeCopy},
        {kept, other, StorageStep::TakeCopy},
        {kept, kept, StorageStep::None},
        {missing, kept, StorageStep::Restore},
        {unmarked, unmarked, StorageStep::TakeCopy},
        {empty, kept, StorageStep::Restore},
        {unreadable, kept, StorageStep::Restore},
        {missing, missing, StorageStep::None},
        {empty, unreadable, StorageStep::None},
        {unreadable, empty, StorageStep::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storage_step(c.database, c.copy), c.step)
            << static_cast<int>(c.database.state) << " " << static_cast<int>(c.copy.state);
}

TEST_F(ChooserStorage, AStorageWithItemsIsCopiedOnceAndTheOtherOriginsAreLeftAlone) {
    write_database(database(), saved_);
    write_database(database("http://127.0.0.1"), {{"outra", utf16("x")}});
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(kept(copy()), saved_);
    // Appending with += extends the file name itself, where / would add a folder level. No ".new"
    // file may be left beside the finished copy.
    EXPECT_FALSE(fs::exists(fs::path(copy()) += ".new"));

    const auto copied = fs::last_write_time(copy());
    EXPECT_EQ(keep(), StorageStep::None);  // nothing changed: nothing written
    EXPECT_EQ(fs::last_write_time(copy()), copied);

    // x'6100' is "a" in UTF-16LE. The update leaves the row with the lineage mark alone, so this
    // counts as an ordinary change and the copy follows it.
    execute(database(), "UPDATE ItemTable SET value = x'6100' WHERE key = 'zev-ultimo'");
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(read_stored(copy()).items.at("zev-ultimo"), utf16("a"));
    // Read without kept(), so a lineage mark wrongly given to the other origin would show up as a
    // second item.
    EXPECT_EQ(read_stored(database("http://127.0.0.1")).items.size(), 1u);
}

TEST_F(ChooserStorage, AStorageTheEngineLostIsRestoredFromTheCopy) {
    const struct {
        const char* how;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // path of the database it has to spoil.
        void (*lose)(const fs::path& database);
    } cases[] = {
        {"deleted", [](const fs::path& db) { fs::remove(db); }},
        {"emptied", [](const fs::path& db) { execute(db, "DELETE FROM ItemTable"); }},
        {"garbage", [](const fs::path& db) { std::ofstream(db) << std::string(9000, '?'); }},
        {"zero bytes", [](const fs::path& db) { std::ofstream{db}; }},
        {"no table", [](const fs::path& db) { execute(db, "DROP TABLE ItemTable"); }},
    };
    for (const auto& c : cases) {
        // Each case starts without database and copy, so the TakeCopy asserted below comes from
        // this round and not from the one before.
        fs::remove_all(database().parent_path());
        fs::remove(copy());
        write_database(database(), saved_);
        ASSERT_EQ(keep(), StorageStep::TakeCopy) << c.how;
        c.lose(database());
        // A write-ahead log of the lost database must not be read into the restored one.
        std::ofstream(fs::path(database()) += "-wal") << "stale";
        EXPECT_EQ(keep(), StorageStep::Restore) << c.how;
        EXPECT_EQ(read_stored(database()).state, StoredState::Kept) << c.how;
        EXPECT_EQ(kept(database()), saved_) << c.how;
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
    // Joins the SQL of every object in the schema, so an extra table or index would lengthen the
    // text. The index SQLite makes for UNIQUE has a NULL there, which group_concat skips.
    sqlite3_prepare_v2(db, "SELECT group_concat(sql, ';') FROM sqlite_master", -1, &statement,
                       nullptr);
    // Also catches a failed prepare: the statement would then be null and the step would not
    // return a row.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before sqlite3_finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT "
                 "NULL ON CONFLICT FAIL)");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(ChooserStorage, AnOriginFolderThatHasGoneIsMadeAgainWhereTheEngineReads) {
    write_database(database(), saved_);
    keep();
    // Three levels up from the file is the outer of the origin's two folders. The salt file lies
    // beside it and stays, so the path can be worked out again.
    fs::remove_all(database().parent_path().parent_path().parent_path());
    EXPECT_EQ(keep(), StorageStep::Restore);
    EXPECT_EQ(kept(database()), saved_);
}

TEST(StorageFolder, IsNamedAsTheEngineNamesIt) {
    // Seen in a profile of the engine's: the salt file and the folder it made for the origin.
    EXPECT_EQ(storage_folder(kOrigin, kSalt),
              fs::path("storage/pFhH86pqZ4acQxqvBKySEPv0ZDANeQ78IwzZVIVFEHU/"
                       "pFhH86pqZ4acQxqvBKySEPv0ZDANeQ78IwzZVIVFEHU"));
}

TEST_F(ChooserStorage, ALostSaltIsWrittenBackSoThatTheEngineReadsTheSameFolder) {
    const struct {
        const char* how;
        std::string salt_file;
        bool folder_kept;
    } cases[] = {
        {"emptied", "", true},
        {"cut short", "abc", true},
        {"emptied, folder gone", "", false},
    };
    for (const auto& c : cases) {
        fs::remove_all(profile_);
        ASSERT_TRUE(write_salt(profile_, kSalt));
        write_database(database(), saved_);
        ASSERT_EQ(keep(), StorageStep::TakeCopy) << c.how;
        // Opening the stream truncates the file, so "" leaves zero bytes and "abc" three of the
        // eight.
        std::ofstream(profile_ / "storage/salt", std::ios::binary) << c.salt_file;
        if (!c.folder_kept) fs::remove_all(database().parent_path());
        // The step tells about the database alone: putting the salt back beside an intact database
        // still gives None. A fresh salt would not do, since the folder's name depends on it and
        // the old database would no longer be found.
        EXPECT_EQ(keep(), c.folder_kept ? StorageStep::None : StorageStep::Restore) << c.how;
        EXPECT_EQ(read_salt(profile_), kSalt) << c.how;
        EXPECT_EQ(kept(database()), saved_) << c.how;
    }
}

// Two databases that differ from the copy are told apart by the lineage mark: the unmarked one is
// merged with the copy, the marked one replaces it.
TEST_F(ChooserStorage, ServersLostWithoutTheOperatorComeBackAndARemovalSticks) {
    const std::string a = R"({"base":"http://a:8080","papel":"gc","apelido":"A"})";
    const std::string b = R"({"base":"http://b:8080","papel":"gc","apelido":"B"})";
    const std::string c = R"({"base":"http://c:8080","papel":"gc","apelido":"ç"})";
    write_database(database(), {{kListKey, stored_from_utf8("[" + a + "," + b + "]")},
                                {"zev-ultimo", utf16("http://b:8080")}});
    ASSERT_EQ(keep(), StorageStep::TakeCopy);

    // The engine started on a new, empty database and the page saved one server into it.
    fs::remove_all(database().parent_path());
    write_database(database(), {{kListKey, stored_from_utf8("[" + c + "]")},
                                {"zev-ultimo", utf16("http://c:8080")}});
    EXPECT_EQ(keep(), StorageStep::Recover);
    // The copy's servers come first in their order, then the new one. The last server used is not
    // merged: the database's own value stays.
    const StoredItems recovered{{kListKey, stored_from_utf8("[" + a + "," + b + "," + c + "]")},
                                {"zev-ultimo", utf16("http://c:8080")}};
    EXPECT_EQ(kept(database()), recovered);
    EXPECT_EQ(kept(copy()), recovered);
    EXPECT_EQ(keep(), StorageStep::None);

    // The operator removes A in the database that the copy was taken from: it stays removed.
    execute(
        database(), "UPDATE ItemTable SET value = x'" + [&] {
            std::string hex;
            // The ç in the third server is stored as e7 00. Unsigned, 0xe7 >> 4 is 14 and picks
            // 'e'; as a negative char it would index before the digits.
            for (unsigned char ch : stored_from_utf8("[" + b + "," + c + "]")) {
                hex += "0123456789abcdef"[ch >> 4];
                hex += "0123456789abcdef"[ch & 15];
            }
            return hex;
        }() + "' WHERE key = 'zev-servidores'");
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(kept(copy()).at(kListKey), stored_from_utf8("[" + b + "," + c + "]"));
    EXPECT_EQ(keep(), StorageStep::None);
}

TEST_F(ChooserStorage, OlderGenerationsOfTheCopyAreKeptAndUsedWhenTheNewestIsSpoilt) {
    for (const char* last : {"http://1", "http://2", "http://3", "http://4"}) {
        // Each round brings a new, unmarked database but no server list, and the step is still
        // TakeCopy, not Recover.
        fs::remove_all(database().parent_path());
        write_database(database(), {{"zev-ultimo", utf16(last)}});
        ASSERT_EQ(keep(), StorageStep::TakeCopy) << last;
    }
    EXPECT_EQ(kept(copy()).at("zev-ultimo"), utf16("http://4"));
    EXPECT_EQ(kept(fs::path(copy()) += ".1").at("zev-ultimo"), utf16("http://3"));
    EXPECT_EQ(kept(fs::path(copy()) += ".2").at("zev-ultimo"), utf16("http://2"));
    EXPECT_FALSE(fs::exists(fs::path(copy()) += ".3"));

    std::ofstream(copy()) << "spoilt";
    fs::remove(database());
    EXPECT_EQ(keep(), StorageStep::Restore);
    EXPECT_EQ(kept(database()).at("zev-ultimo"), utf16("http://3"));
}

TEST(SavedList, StoredTextRoundTripsThroughUtf8) {
    // The emoji lies outside the 16-bit range, so it takes a surrogate pair, four bytes, in the
    // stored form.
    const std::string text = "Estúdio 🎬 — ç";
    EXPECT_EQ(utf8_from_stored(stored_from_utf8(text)), text);
    EXPECT_EQ(stored_from_utf8("ab"), std::string("a\0b\0", 4));
    // The first two bytes are 0xD800, half of a surrogate pair. Its partner is missing, so it
    // becomes U+FFFD and the x after it survives.
    EXPECT_EQ(utf8_from_stored(std::string("\x00\xd8x\0", 4)), "\uFFFDx");
}

TEST_F(ChooserStorage, WithoutACopyNothingIsMade) {
    EXPECT_EQ(keep(), StorageStep::None);  // a first start: no database yet
    write_database(database(), {});
    EXPECT_EQ(keep(), StorageStep::None);
    EXPECT_FALSE(fs::exists(copy()));
    // With the whole profile gone, keep() must not create the folder as a side effect.
    fs::remove_all(profile_);
    EXPECT_EQ(keep(), StorageStep::None);
    EXPECT_FALSE(fs::exists(profile_));
}

TEST_F(ChooserStorage, AnUnreadableCopyIsReplacedAndNeverRestored) {
    std::ofstream(copy()) << "not a database";
    write_database(database(), saved_);
    EXPECT_EQ(keep(), StorageStep::TakeCopy);
    EXPECT_EQ(kept(copy()), saved_);

    std::ofstream(copy()) << "not a database";
    fs::remove(database());
    // No older generation can step in here, unlike in the test of the generations: the one file
    // replaced earlier was itself unreadable.
    EXPECT_EQ(keep(), StorageStep::None);
    EXPECT_FALSE(fs::exists(database()));
}

}  // namespace
}  // namespace zev::shell::gtk
