#pragma once
// A folder of its own for an entry point that reads its input from a file: in shared memory
// where the system has it (a run writes thousands of files), else in the temporary folder;
// removed with everything in it when the run ends. scripts/fuzz.sh gives each run a folder of
// its own to put it in (MOR_FUZZ_SCRATCH), and removes that too, whatever way the run ends.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fuzzcheck {

// Removes a folder with everything in it when it goes. A static one goes when the run exits,
// libFuzzer's normal end included (it calls exit); a crash or a timeout leaves the folder to
// the script.
class FolderRemover {
public:
    explicit FolderRemover(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    ~FolderRemover() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    FolderRemover(const FolderRemover&) = delete;
    FolderRemover& operator=(const FolderRemover&) = delete;

    const std::filesystem::path& path() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) : m_remover(MakeFolder(name)) {}

    const std::filesystem::path& path() const { return m_remover.path(); }

private:
    static std::filesystem::path MakeFolder(const std::string& name) {
        std::random_device random;
        auto path = Root() / ("mor-fuzz-" + name + "-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        return path;
    }

    static std::filesystem::path Root() {
        if (const char* run = std::getenv("MOR_FUZZ_SCRATCH"); run != nullptr && *run != '\0') {
            return run;
        }
        const std::filesystem::path memory = "/dev/shm";
        std::error_code error;
        const auto status = std::filesystem::status(memory, error);
        if (!error && std::filesystem::is_directory(status) &&
            (status.permissions() & std::filesystem::perms::others_write) !=
                std::filesystem::perms::none) {
            return memory;
        }
        return std::filesystem::temp_directory_path();
    }

    FolderRemover m_remover;
};

} // namespace fuzzcheck
