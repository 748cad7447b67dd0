/*
 * Turns a class identifier or ProgID into a live object. A ProgID is first resolved to an
 * identifier; the identifier then selects a factory from the in-process map or, failing that, from
 * a library named in the registry store, and that factory makes the object. The map and the loaded
 * libraries have a mutex each, and the object is made with neither held. CreateObject adds the
 * last step for Basic callers: it asks the object for its dispatch interface and turns failures
 * into a DispError.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/base/Format.h"
#include "platform/capture/CardLibrary.h"
#include "platform/win/RegistryStore.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace mor::com {

namespace {

// Adapts a plain function to the factory interface. An empty function yields null, which
// ClassRegistry::CreateInstance reports as an error.
class FunctionFactory : public IClassFactory {
public:
    explicit FunctionFactory(std::function<std::shared_ptr<IUnknown>()> make)
        : m_make(std::move(make)) {}
    std::shared_ptr<IUnknown> CreateInstance() override { return m_make ? m_make() : nullptr; }

private:
    std::function<std::shared_ptr<IUnknown>()> m_make;
};

// RegisterServer writes under this section and LibraryFactory reads from it, so both must build
// the name here.
std::string ClassSection(const CLSID& clsid) {
    return "CLSID\\" + GuidToString(clsid);
}

} // namespace

struct ClassRegistry::Impl {
    struct Entry {
        std::string progId;
        std::shared_ptr<IClassFactory> factory;
    };
    // Guards classes and nothing else. It is held for map access alone, never while a factory or a
    // library runs.
    std::mutex lock;
    std::unordered_map<CLSID, Entry, GuidHash> classes;
    // Apart from `lock`: a library being loaded may register classes of its own.
    std::mutex libraryLock;
    // Loaded libraries stay loaded: their objects may live as long as the process.
    std::map<std::string, capture::CardLibrary> libraries;

    // The caller must hold libraryLock, since this searches and extends libraries.
    Result<std::shared_ptr<IClassFactory>> LibraryFactory(const CLSID& clsid);
};

ClassRegistry::ClassRegistry() : m_impl(std::make_shared<Impl>()) {}

// The one instance is built on first use; the language makes that initialisation thread-safe.
ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

std::shared_ptr<IClassFactory> MakeClassFactory(std::function<std::shared_ptr<IUnknown>()> make) {
    return std::make_shared<FunctionFactory>(std::move(make));
}

// Registering an identifier again replaces its ProgID and factory.
void ClassRegistry::RegisterClassObject(const CLSID& clsid, std::string_view progId,
                                        std::shared_ptr<IClassFactory> factory) {
    std::lock_guard guard(m_impl->lock);
    m_impl->classes[clsid] = Impl::Entry{std::string(progId), std::move(factory)};
}

// An unknown identifier is ignored. A CreateInstance already under way holds its own reference to
// the factory and can finish.
void ClassRegistry::RevokeClassObject(const CLSID& clsid) {
    std::lock_guard guard(m_impl->lock);
    m_impl->classes.erase(clsid);
}

// Writes the library first and then the two ProgID links, from class to name and from name to
// class. It stops at the first failure, and values written before that stay in the store.
Result<void> ClassRegistry::RegisterServer(const CLSID& clsid, std::string_view progId,
                                           std::string_view libraryName) {
    win::RegistryStore& store = win::RegistryStore::Instance();
    Result<void> written =
        store.WriteString(kClassesKey, ClassSection(clsid), "InprocServer32", libraryName);
    if (written && !progId.empty()) {
        written = store.WriteString(kClassesKey, ClassSection(clsid), "ProgID", progId);
    }
    if (written && !progId.empty()) {
        written = store.WriteString(kClassesKey, progId, "CLSID", GuidToString(clsid));
    }
    return written;
}

Result<CLSID> ClassRegistry::CLSIDFromProgID(std::string_view progId) const {
    {
        // The block ends the lock before the registry store is asked.
        std::lock_guard guard(m_impl->lock);
        for (const auto& [clsid, entry] : m_impl->classes) {
            // Classes registered without a ProgID are skipped, so an empty name cannot match them.
            // If two classes share a name, the map's unspecified order decides which one is found.
            if (!entry.progId.empty() && EqualsNoCase(entry.progId, progId)) {
                return clsid;
            }
        }
    }
    const std::string text =
        win::RegistryStore::Instance().GetString(kClassesKey, progId, "CLSID", "");
    if (text.empty()) {
        // The view need not end in a null character, so its length is passed along with the
        // pointer.
        return MakeError(Format("No class is registered as \"%.*s\"",
                                static_cast<int>(progId.size()), progId.data()));
    }
    return ParseGuid(text);
}

Result<CLSID> ClassRegistry::CLSIDFromString(std::string_view text) const {
    // The opening brace alone decides: malformed text after it is a parse error and is not tried
    // as a ProgID.
    if (!text.empty() && text.front() == '{') {
        return ParseGuid(text);
    }
    return CLSIDFromProgID(text);
}

Result<std::shared_ptr<IClassFactory>> ClassRegistry::Impl::LibraryFactory(const CLSID& clsid) {
    const std::string section = ClassSection(clsid);
    const std::string libraryName =
        win::RegistryStore::Instance().GetString(kClassesKey, section, "InprocServer32", "");
    if (libraryName.empty()) {
        return MakeError(Format("Class %s is not registered", GuidToString(clsid).c_str()));
    }
    // Names differing only in case share one loaded library: "Controls.dll" and "CONTROLS.DLL"
    // both use the key "controls.dll". Loading still uses the name as written in the store.
    const std::string key = ToLowerAscii(libraryName);
    auto it = libraries.find(key);
    if (it == libraries.end()) {
        // A failed load leaves no entry behind, so the next request tries again.
        Result<capture::CardLibrary> library = capture::CardLibrary::Load(
            libraryName,
            capture::CardLibrary::SearchFolders("MOR_CONTROL_LIBRARY_DIR", MOR_CONTROL_BUILD_DIR));
        if (!library) {
            return library.error();
        }
        it = libraries.emplace(key, std::move(library).value()).first;
    }
    Result<GetClassObjectFn> entry = it->second.GetProc<GetClassObjectFn>(kGetClassObjectExport);
    if (!entry) {
        return entry.error();
    }
    std::shared_ptr<IClassFactory> factory;
    // Success needs both a true result and a factory; true with a null factory counts as not
    // serving the class.
    if (!entry.value()(&clsid, &factory) || !factory) {
        return MakeError(
            Format("%s does not serve class %s", libraryName.c_str(), GuidToString(clsid).c_str()));
    }
    // The factory is not added to classes, so each creation of a library class asks the library
    // again, while the loaded library is reused.
    return factory;
}

Result<std::shared_ptr<IUnknown>> ClassRegistry::CreateInstance(const CLSID& clsid) {
    std::shared_ptr<IClassFactory> factory;
    {
        // Copies the shared pointer under the lock, so the factory stays alive even if the class
        // is revoked before it is used.
        std::lock_guard guard(m_impl->lock);
        auto it = m_impl->classes.find(clsid);
        if (it != m_impl->classes.end()) {
            factory = it->second.factory;
        }
    }
    // A class registered with a null factory also ends up here, as if it were not registered.
    if (!factory) {
        // Held through the load and the library's entry point. The mutex is not recursive, so code
        // running there can register classes but must not create a library class on the same
        // thread.
        std::lock_guard guard(m_impl->libraryLock);
        Result<std::shared_ptr<IClassFactory>> found = m_impl->LibraryFactory(clsid);
        if (!found) {
            return found.error();
        }
        factory = std::move(found).value();
    }
    // The object is made outside the lock: its constructor may create objects too.
    std::shared_ptr<IUnknown> object = factory ? factory->CreateInstance() : nullptr;
    if (!object) {
        return MakeError(
            Format("The factory of class %s made no object", GuidToString(clsid).c_str()));
    }
    return object;
}

Result<std::shared_ptr<IUnknown>> ClassRegistry::CreateInstance(std::string_view classIdOrProgId) {
    Result<CLSID> clsid = CLSIDFromString(classIdOrProgId);
    if (!clsid) {
        return clsid.error();
    }
    return CreateInstance(clsid.value());
}

// Both failures carry the same error code, and the text after it tells them apart: no object could
// be made, or the object has no dispatch interface.
DispResult<std::shared_ptr<IDispatch>> CreateObject(std::string_view progId) {
    Result<std::shared_ptr<IUnknown>> object = ClassRegistry::Instance().CreateInstance(progId);
    if (!object) {
        DispError error = MakeDispError(kErrCannotCreateObject);
        error.description += ": " + object.error().message;
        return error;
    }
    std::shared_ptr<IDispatch> dispatch = QueryInterface<IDispatch>(object.value());
    if (!dispatch) {
        DispError error = MakeDispError(kErrCannotCreateObject);
        error.description += ": the object has no dispatch interface";
        return error;
    }
    return dispatch;
}

} // namespace mor::com
