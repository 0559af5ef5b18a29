// The folders checked before the engine starts, on real folders under a temporary one.
#include "core/profile_folders.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace zev {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own; the test's name is part of the path, so two tests of
// this fixture do not meet in one folder.
class ProfileFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("zev-profile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was aborted never reached TearDown and may have left a folder of the same
        // name with content in it.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates the missing parents as well, root_ included. The stream is a temporary that closes
    // at the end of its statement, so the file is complete when the path is returned.
    fs::path file(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
        return root_ / relative;
    }

    fs::path root_;
};

TEST_F(ProfileFolders, MissingProfileFoldersAreCreated) {
    const fs::path data = root_ / "home/.local/share/com.orvanto.gc";
    const fs::path cache = root_ / "home/.cache/com.orvanto.gc";
    // The flag after the path marks a profile folder, which is created together with its missing
    // parents. The last two entries leave it out, and the missing one among them must neither be
    // created nor make the check fail.
    const Status status = check_profile_folders(
        {{data, true}, {cache, true}, {root_ / "home/.config"}, {root_ / "home"}});
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_FALSE(fs::exists(root_ / "home/.config"));  // not a profile folder: left alone
    // No probe file may stay behind in the folder.
    EXPECT_FALSE(fs::exists(data / ".write-check"));
}

TEST_F(ProfileFolders, AFileWhereAFolderBelongsIsNamed) {
    // The message must name the path that is the file, not the folder that was asked for. With
    // "home" as a file and a folder three levels below it, the text names "home".
    const struct {
        const char* file;    // made a plain file
        const char* folder;  // the folder checked
        bool profile;
        const char* named;  // the path the message names
    } cases[] = {
        {"share", "share/com.orvanto.gc", true, "share"},  // the XDG folder
        {"share/com.orvanto.gc", "share/com.orvanto.gc", true, "share/com.orvanto.gc"},
        {"home", "home/.local/share/com.orvanto.gc", true, "home"},  // a parent further up
        {"config", "config", false, "config"},
        {"home", "home/.config", false, "home"},
    };
    for (const auto& c : cases) {
        // Starts each case from nothing: the plain file "share" of the first case would keep the
        // second from creating a folder of that name. file() then brings root_ back.
        fs::remove_all(root_);
        file(c.file);
        const Status status = check_profile_folders({{root_ / c.folder, c.profile}});
        ASSERT_FALSE(status) << c.file;
        EXPECT_EQ(status.error().message,
                  (root_ / c.named).string() + " é um arquivo, não uma pasta")
            << c.file;
    }
}

TEST_F(ProfileFolders, AFolderWithTooLittleRoomIsRefused) {
    const fs::path data = root_ / "com.orvanto.gc";
    // No disk has this much room, so the check must fail on any machine without having to fill a
    // disk.
    const auto everything = std::numeric_limits<std::uintmax_t>::max();
    // The third flag asks for free room in the folder.
    const Status status = check_profile_folders({{data, true, true}}, everything);
    ASSERT_FALSE(status);
    const std::string& message = status.error().message;
    // rfind from position 0 finds the text only at the very start, so this is a prefix test. The
    // amount that follows depends on the machine and is left out.
    EXPECT_EQ(
        message.rfind("não há espaço livre no disco da pasta " + data.string() + " (restam ", 0),
        0u)
        << message;
    // Only the folder of the browser storage needs room; a cache takes what there is.
    EXPECT_TRUE(check_profile_folders({{data, false}}, everything));
    // Created as a profile folder although the demanded room is impossible, because its entry does
    // not ask for room.
    EXPECT_TRUE(check_profile_folders({{root_ / "cache", true}}, everything));
    EXPECT_TRUE(fs::is_directory(root_ / "cache"));
}

TEST(FolderProblemText, TellsWhatIsWrongInPortuguese) {
    // Makes codes of the generic category, so the cases do not depend on the error numbers of the
    // system they run on.
    const auto errc = [](std::errc e) { return std::make_error_code(e); };
    // The first four cases carry an error code, which chooses the words in brackets. The last two
    // carry the free bytes instead: 307200 is shown as 300 KiB, and 5242881, one byte over 5 MiB,
    // is rounded down to 5 MiB.
    const struct {
        FolderProblem problem;
        const char* text;
    } cases[] = {
        {{FolderFault::NotWritable, "/p", errc(std::errc::read_only_file_system)},
         "não é possível gravar na pasta /p (sistema de arquivos somente leitura)"},
        {{FolderFault::NotWritable, "/p", errc(std::errc::permission_denied)},
         "não é possível gravar na pasta /p (sem permissão)"},
        {{FolderFault::CannotCreate, "/p/q", errc(std::errc::file_exists)},
         "não foi possível criar a pasta /p/q (o nome já existe e não é uma pasta)"},
        {{FolderFault::CannotCreate, "/p/q", errc(std::errc::no_space_on_device)},
         "não foi possível criar a pasta /p/q (disco cheio)"},
        {{FolderFault::Full, "/p", {}, 300 * 1024},
         "não há espaço livre no disco da pasta /p (restam 300 KiB; são precisos 8 MiB)"},
        {{FolderFault::Full, "/p", {}, (5u << 20) + 1},
         "não há espaço livre no disco da pasta /p (restam 5 MiB; são precisos 8 MiB)"},
    };
    // The "8 MiB" in the expected texts comes from kMinFreeProfileBytes, so a new value for that
    // constant needs new texts here.
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.problem, kMinFreeProfileBytes), c.text);
}

}  // namespace
}  // namespace zev
