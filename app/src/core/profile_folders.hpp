// The user's folders that the app and its engine need before anything starts: the profile
// folders (browser storage, cache) and the folders the engine's page sandbox shares with its
// web processes. A folder that cannot be used is told to the operator in plain words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/result.hpp"

namespace zev {

// Below this much free space the engine can lose the browser storage it cannot write to.
inline constexpr std::uintmax_t kMinFreeProfileBytes = 8u << 20;

struct ProfileFolder {
    std::filesystem::path path;
    // A profile folder is created when missing and must be writable; any other folder only
    // has to be a folder when it exists.
    bool profile = false;
    // The folder must also have room to spare (the one that holds the browser storage); a
    // cache is used as far as its disk goes.
    bool needs_room = false;
};

enum class FolderFault { NotAFolder, CannotCreate, NotWritable, Full };

struct FolderProblem {
    FolderFault fault;
    std::filesystem::path path;
    std::error_code error;          // CannotCreate, NotWritable
    std::uintmax_t free_bytes = 0;  // Full
};

// The operator's text for a problem, without the start-failure prefix.
std::string describe(const FolderProblem& problem, std::uintmax_t min_free);

// Creates the missing profile folders; the first folder that cannot be used is an error that
// describes it.
Status check_profile_folders(const std::vector<ProfileFolder>& folders,
                             std::uintmax_t min_free = kMinFreeProfileBytes);

}  // namespace zev
