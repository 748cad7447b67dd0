/*
 * Turns a Windows library name into an open shared library and hands out its entry points as raw
 * addresses. Load builds the file name with PlatformFileName, walks the search folders, opens the
 * first matching file and tells it the path of this process's registry store before returning it.
 * The object owns the handle: a move hands it on, and Free or the destructor closes it. Failures
 * come back as Result errors with a message.
 */
#include "platform/capture/CardLibrary.h"

#include "platform/base/Format.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinPath.h"

#include <cstdlib>
#include <dlfcn.h>
#include <system_error>
#include <utility>

namespace mor::capture {

namespace {

using UseRegistryFileFn = void (*)(const char*);

std::string FolderList(const std::vector<std::filesystem::path>& folders) {
    std::string text;
    for (const auto& folder : folders) {
        text += text.empty() ? "" : ", ";
        text += win::MessageNameOf(folder);
    }
    return text;
}

} // namespace

CardLibrary::CardLibrary(void* handle, std::string name, std::filesystem::path path)
    : m_handle(handle), m_name(std::move(name)), m_path(std::move(path)) {}

CardLibrary::~CardLibrary() {
    Free();
}

// The source is left with a null handle, so its destructor closes nothing and the library is
// closed once.
CardLibrary::CardLibrary(CardLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_name(std::move(other.m_name)),
      m_path(std::move(other.m_path)) {}

CardLibrary& CardLibrary::operator=(CardLibrary&& other) noexcept {
    // Without this test, self-assignment would close the very library the object is meant to keep.
    if (this != &other) {
        Free();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_name = std::move(other.m_name);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Result<std::string> CardLibrary::PlatformFileName(std::string_view windowsName) {
    // Lower-casing comes first so that the suffix test also matches "FP3D32.DLL", which then ends
    // as "libfp3d32.so".
    std::string base = ToLowerAscii(windowsName);
    if (base.ends_with(".dll")) {
        base.resize(base.size() - 4);
    }
    // A separator would let the name reach outside the searched folder. ".dll" alone has become
    // empty by now and is refused as well.
    if (base.empty() || base == "." || base == ".." ||
        base.find_first_of("/\\:") != std::string::npos) {
        return MakeError(Format("\"%.*s\" is not a library name",
                                static_cast<int>(windowsName.size()), windowsName.data()));
    }
    return "lib" + base + ".so";
}

std::vector<std::filesystem::path> CardLibrary::SearchFolders() {
    return SearchFolders("MOR_CARD_LIBRARY_DIR", MOR_CARD_BUILD_DIR);
}

std::vector<std::filesystem::path>
CardLibrary::SearchFolders(const char* environmentVariable,
                           const std::filesystem::path& buildFolder) {
    const char* chosen = std::getenv(environmentVariable);
    // An empty variable counts as unset; a set one replaces both of the folders below.
    if (chosen != nullptr && chosen[0] != '\0') {
        return {chosen};
    }
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(executable.parent_path());
    }
    folders.push_back(buildFolder);
    return folders;
}

Result<CardLibrary> CardLibrary::Load(std::string_view windowsName) {
    return Load(windowsName, SearchFolders());
}

Result<CardLibrary> CardLibrary::Load(std::string_view windowsName,
                                      const std::vector<std::filesystem::path>& folders) {
    const std::string name(windowsName);
    Result<std::string> fileName = PlatformFileName(windowsName);
    if (!fileName) {
        return MakeError(
            Format("Cannot load %s: %s", name.c_str(), fileName.error().message.c_str()));
    }
    for (const auto& folder : folders) {
        const std::filesystem::path candidate = folder / fileName.value();
        std::error_code error;
        // With the error_code form, a missing folder counts as "no file here" and the search goes
        // on, where the other form could throw.
        if (!std::filesystem::is_regular_file(candidate, error)) {
            continue;
        }
        // RTLD_NOW makes unresolved functions fail here and not at their first call. RTLD_LOCAL
        // keeps the FPV_ names, which both card libraries export, out of the symbol lookup of
        // libraries loaded later.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not open ends the search; later folders are not tried.
        if (handle == nullptr) {
            const char* reason = ::dlerror();
            return MakeError(Format("Cannot load %s (%s): %s", name.c_str(),
                                    win::MessageNameOf(candidate).c_str(),
                                    reason != nullptr ? reason : "unknown error"));
        }
        CardLibrary library(handle, name, candidate);
        // The simulated card libraries carry their own copy of the registry code: tell them
        // which store this process uses, so that their card follows its setting.
        if (auto use = library.GetProc<UseRegistryFileFn>("MorCard_UseRegistryFile")) {
            use.value()(win::RegistryStore::Instance().path().c_str());
        }
        return library;
    }
    return MakeError(Format("Cannot load %s: %s not found in %s", name.c_str(),
                            fileName.value().c_str(), FolderList(folders).c_str()));
}

Result<void*> CardLibrary::GetProcAddress(std::string_view exportName) const {
    const std::string symbol(exportName);
    if (m_handle == nullptr) {
        return MakeError(Format("Cannot find %s: no library loaded", symbol.c_str()));
    }
    ::dlerror();
    void* address = ::dlsym(m_handle, symbol.c_str());
    if (address == nullptr) {
        return MakeError(Format("%s has no entry point %s", m_name.c_str(), symbol.c_str()));
    }
    return address;
}

// Addresses taken from the library must not be called after this. A second call does nothing,
// because the handle is null by then.
void CardLibrary::Free() {
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

} // namespace mor::capture
