#include "platform/archive/ArchiveLoad.h"

#include "platform/base/Format.h"

#include <new>
#include <string>

namespace {

// Owned collections are emptied first, so that no destructor deletes an object that the loop
// below deletes as well: each created object is deleted exactly once.
void DeleteLoadedObjects(const CArchive& ar) {
    const std::vector<CObject*>& loaded = ar.LoadedObjects();
    for (CObject* object : loaded) {
        object->ForgetOwnedObjects();
    }
    for (CObject* object : loaded) {
        delete object;
    }
}

} // namespace

mor::Result<void> LoadArchive(std::span<const std::byte> bytes,
                              const std::function<void(CArchive&)>& body) {
    CArchive ar(bytes);
    std::string error;
    try {
        body(ar);
        return mor::Ok();
    } catch (const CArchiveException& e) {
        error = e.m_message;
    } catch (const std::bad_alloc&) {
        error = mor::Format("archive damaged at offset %zu: expected data that fits in memory",
                            ar.Offset());
    } catch (...) {
        // Anything else is a fault of the reading code, not of the file: it must not pass
        // for a damaged archive. The objects go all the same.
        DeleteLoadedObjects(ar);
        throw;
    }
    DeleteLoadedObjects(ar);
    return mor::MakeError(error);
}

mor::Result<std::vector<std::byte>> StoreArchive(const std::function<void(CArchive&)>& body) {
    CArchive ar;
    try {
        body(ar);
        return ar.StoredBytes();
    } catch (const CArchiveException& e) {
        return mor::MakeError(e.m_message);
    } catch (const std::bad_alloc&) {
        return mor::MakeError(
            mor::Format("archive not written at offset %zu: out of memory", ar.Offset()));
    } catch (const std::exception& e) {
        return mor::MakeError(
            mor::Format("archive not written at offset %zu: %s", ar.Offset(), e.what()));
    } catch (...) {
        return mor::MakeError(
            mor::Format("archive not written at offset %zu: unknown error", ar.Offset()));
    }
}
