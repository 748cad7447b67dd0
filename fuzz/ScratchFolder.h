#pragma once
// A folder of its own for an entry point that reads its input from a file: in shared memory
// where the system has it (a run writes thousands of files), else in the temporary folder;
// removed with everything in it when the run ends.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fuzzcheck {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        std::random_device random;
        m_path = Root() / ("mor-fuzz-" + name + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    static std::filesystem::path Root() {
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

    std::filesystem::path m_path;
};

} // namespace fuzzcheck
