#pragma once
// A benchmark's temporary folder, named after the program and its process, removed with all it
// holds when the program ends.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace benchtool {

struct BenchFolder {
    explicit BenchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::filesystem::path path;
};

} // namespace benchtool
