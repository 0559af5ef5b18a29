/*
 * Runs read_small_file with a 64-byte limit over a folder holding each kind of entry it may meet,
 * and expects either the whole content or nullopt.
 */
#include "core/small_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace zev {
namespace {

namespace fs = std::filesystem;

TEST(ReadSmallFile, ReadsOnlyARegularFileOfAllowedSize) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path root =
        fs::temp_directory_path() / ("zev-small-file-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(root / "zoom") << "1.25 http://127.0.0.1:8080\n";
    std::ofstream(root / "limit") << std::string(64, 'x');
    std::ofstream(root / "over") << std::string(65, 'x');
    std::ofstream(root / "empty");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);  // no writer: opening it would block
    { std::ofstream sparse(root / "sparse"); }
    fs::resize_file(root / "sparse", 200u << 20);
    fs::create_symlink(root / "zoom", root / "link");

    const struct {
        const char* name;
        std::optional<std::string> content;
    } cases[] = {
        {"zoom", "1.25 http://127.0.0.1:8080\n"},
        {"limit", std::string(64, 'x')},
        {"empty", ""},
        {"link", "1.25 http://127.0.0.1:8080\n"},
        {"over", std::nullopt},
        {"sparse", std::nullopt},
        {"fifo", std::nullopt},
        {"folder", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_small_file(root / c.name, 64), c.content) << c.name;
    // A device that never ends and reports size 0, so checking the reported size alone would not
    // stop the read.
    EXPECT_EQ(read_small_file("/dev/zero", 64), std::nullopt);
    fs::remove_all(root);
}

}  // namespace
}  // namespace zev
