// Outside bytes as a database file: recognised, opened read-only and read through, every table,
// row and field. A damaged file must end in the layer's error numbers, never a crash or a hang.
#include "tests/dao/DaoWalk.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace {

class Scratch {
public:
    Scratch() {
        std::random_device random;
        m_folder =
            std::filesystem::temp_directory_path() / ("mor-fuzz-dao-" + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    static bool quiet = [] {
        dao::SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    const auto file = scratch.folder() / "input.rdb";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const daotest::WalkResult walk = daotest::WalkEverything(file);
    (void)walk;
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm", "-lock"}) {
        std::filesystem::remove(file.string() + suffix, ignored);
    }
    return 0;
}
