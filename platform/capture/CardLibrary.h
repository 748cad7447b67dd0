#pragma once
// Loads a capture-card library by its Windows name, as LoadLibrary does, and takes its entry
// points by name, as GetProcAddress does. "fp3d32.dll" becomes "libfp3d32.so", looked for in
// the folder named by MOR_CARD_LIBRARY_DIR when that is set, else next to the executable, then
// in the build's card library folder. A missing library or entry point is a clear error, never
// a crash: the caller treats it as no card.

#include "platform/base/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mor::capture {

class CardLibrary {
public:
    CardLibrary() = default;
    ~CardLibrary();
    CardLibrary(CardLibrary&& other) noexcept;
    CardLibrary& operator=(CardLibrary&& other) noexcept;
    CardLibrary(const CardLibrary&) = delete;
    CardLibrary& operator=(const CardLibrary&) = delete;

    static Result<CardLibrary> Load(std::string_view windowsName);
    // The same, looked for in `folders` in order (control libraries have their own folders).
    static Result<CardLibrary> Load(std::string_view windowsName,
                                    const std::vector<std::filesystem::path>& folders);

    Result<void*> GetProcAddress(std::string_view exportName) const;

    // The entry point as a function pointer type, e.g. GetProc<FPV_InitFn>("FPV_Init").
    template <class Fn>
    Result<Fn> GetProc(std::string_view exportName) const {
        Result<void*> address = GetProcAddress(exportName);
        if (!address) {
            return address.error();
        }
        return reinterpret_cast<Fn>(address.value());
    }

    // Unloads the library (FreeLibrary); the destructor does it too.
    void Free();

    bool loaded() const { return m_handle != nullptr; }
    const std::string& name() const { return m_name; }
    const std::filesystem::path& path() const { return m_path; }

    // "fp3d32.dll" -> "libfp3d32.so"; names are lower-cased, as Windows ignores their case.
    static Result<std::string> PlatformFileName(std::string_view windowsName);
    // The folders looked in, in order.
    static std::vector<std::filesystem::path> SearchFolders();
    // The folder named by `environmentVariable` when set, else the executable's folder, then
    // `buildFolder`.
    static std::vector<std::filesystem::path>
    SearchFolders(const char* environmentVariable, const std::filesystem::path& buildFolder);

private:
    CardLibrary(void* handle, std::string name, std::filesystem::path path);

    void* m_handle = nullptr;
    std::string m_name;
    std::filesystem::path m_path;
};

} // namespace mor::capture
