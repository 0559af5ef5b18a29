/*
 * Checks folders one at a time and turns the first problem into an operator text. problem_of tests
 * from the general to the specific: a file in the way, then creation, then a real write, then free
 * space, leaving early for folders that need less. It returns the fault as data, and describe
 * words it afterwards. File system calls use their error code forms, so a failed query is a result
 * here and not an exception.
 */
#include "core/profile_folders.hpp"

#include <cerrno>
#include <fstream>
#include <optional>

namespace zev {

namespace fs = std::filesystem;

namespace {

std::string reason(const std::error_code& error) {
    if (error == std::errc::not_a_directory) return "parte do caminho é um arquivo";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "sem permissão";
    if (error == std::errc::read_only_file_system) return "sistema de arquivos somente leitura";
    if (error == std::errc::no_space_on_device) return "disco cheio";
    if (error == std::errc::file_exists) return "o nome já existe e não é uma pasta";
    // Errors without a wording of their own keep their number, so the operator can still pass it
    // on.
    return "erro do sistema " + std::to_string(error.value());
}

std::string amount(std::uintmax_t bytes) {
    // Both units round down: 1048575 bytes read "1023 KiB", and 8388608 bytes read "8 MiB".
    if (bytes < (1u << 20)) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes >> 20) + " MiB";
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::status(path, error));
}

// The folder itself, or the nearest of its parents that exists.
fs::path nearest_existing(fs::path path) {
    // Climbs until something exists: with only "/home/u" present, "/home/u/.cache/zev" gives
    // "/home/u". The other two tests end the loop at a root or when a relative path runs out of
    // parents.
    while (!present(path) && path.has_relative_path() && path != path.parent_path())
        path = path.parent_path();
    return path;
}

// Separates a lack of write access from other creation errors, because the two are reported as
// different faults.
bool cannot_write(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

// Writing is tried for real: permissions do not stop root, a read-only mount does.
std::optional<std::error_code> write_error(const fs::path& folder) {
    const fs::path probe = folder / ".write-check";
    // Cleared so that an older error is not taken for this one. If the stream fails without
    // setting errno, EACCES stands in, which keeps the result a real error.
    errno = 0;
    std::ofstream file(probe, std::ios::binary | std::ios::trunc);
    if (!file) return std::error_code(errno ? errno : EACCES, std::generic_category());
    // Closed before the removal because Windows does not delete a file that is held open in this
    // way.
    file.close();
    std::error_code ignored;
    // A failed removal is ignored, since the question of whether the folder can be written to is
    // already answered.
    fs::remove(probe, ignored);
    return std::nullopt;
}

std::optional<FolderProblem> problem_of(const ProfileFolder& folder, std::uintmax_t min_free) {
    const fs::path existing = nearest_existing(folder.path);
    // Reports the file itself even when it stands higher up the path, because the climb stops at
    // it.
    if (present(existing) && !is_folder(existing))
        return FolderProblem{FolderFault::NotAFolder, existing, {}};
    if (!folder.profile) return std::nullopt;
    if (existing != folder.path) {
        std::error_code error;
        fs::create_directories(folder.path, error);
        // Names the existing parent, as that is where the permission is missing, not the folder
        // that could not be made.
        if (error && cannot_write(error))
            return FolderProblem{FolderFault::NotWritable, existing, error};
        // The folder is looked at again, so the absence of an error alone does not count as
        // success.
        if (error || !is_folder(folder.path))
            return FolderProblem{FolderFault::CannotCreate, folder.path, error};
    }
    if (const auto error = write_error(folder.path))
        return FolderProblem{FolderFault::NotWritable, folder.path, *error};
    if (!folder.needs_room) return std::nullopt;
    std::error_code error;
    const fs::space_info space = fs::space(folder.path, error);
    // A disk that cannot report its space is not held against the folder, and exactly min_free
    // bytes is enough.
    if (!error && space.available < min_free)
        return FolderProblem{FolderFault::Full, folder.path, {}, space.available};
    return std::nullopt;
}

}  // namespace

std::string describe(const FolderProblem& problem, std::uintmax_t min_free) {
    const std::string path = problem.path.string();
    switch (problem.fault) {
        case FolderFault::NotAFolder:
            return path + " é um arquivo, não uma pasta";
        case FolderFault::CannotCreate:
            return "não foi possível criar a pasta " + path + " (" + reason(problem.error) + ")";
        case FolderFault::NotWritable:
            return "não é possível gravar na pasta " + path + " (" + reason(problem.error) + ")";
        case FolderFault::Full:
            return "não há espaço livre no disco da pasta " + path + " (restam " +
                   amount(problem.free_bytes) + "; são precisos " + amount(min_free) + ")";
    }
    return path;
}

Status check_profile_folders(const std::vector<ProfileFolder>& folders, std::uintmax_t min_free) {
    // Stops at the first problem, but profile folders earlier in the list have been created by
    // then and stay.
    for (const auto& folder : folders)
        if (const auto problem = problem_of(folder, min_free))
            return Error{describe(*problem, min_free)};
    return Done{};
}

}  // namespace zev
