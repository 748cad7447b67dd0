#pragma once
// The framework's root class and its run-time class records. Every serializable class has a
// record (name, schema, factory, run-time base) registered by name at static-init time, so an
// archive reader can create an object from the class name it finds in the bytes.

#include <atomic>
#include <functional>
#include <string_view>

class CArchive;
class CObject;

// Set in m_wSchema of a class that reads older schemas of its records; the reader then hands the
// stored schema to Serialize through CArchive::GetObjectSchema instead of refusing it.
inline constexpr unsigned VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    const char* m_lpszClassName;
    unsigned m_wSchema;              // schema number; VERSIONABLE_SCHEMA bit set for versionable
    CObject* (*m_pfnCreateObject)(); // null for abstract classes
    const CRuntimeClass* m_pBaseClass;

    // A new object of this class, or null for an abstract class.
    CObject* CreateObject() const;
    // True when this class is `base` or has it among its run-time bases.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The schema number as stored in an archive (without the versionable bit).
    unsigned StoredSchema() const { return m_wSchema & ~VERSIONABLE_SCHEMA; }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }

    // Registry lookup by exact class name; null when no class of that name is registered.
    static const CRuntimeClass* FromName(std::string_view name);
};

class CObject {
public:
    CObject() { s_live.fetch_add(1, std::memory_order_relaxed); }
    CObject(const CObject&) : CObject() {}
    CObject& operator=(const CObject&) = default;
    virtual ~CObject();

    // Objects alive now, of every class and every thread: a test takes it before and after a
    // clearing to see that every object made was deleted.
    static long LiveObjects() { return s_live.load(std::memory_order_relaxed); }

    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Reads when the archive is loading, writes when it is storing. Default: nothing.
    virtual void Serialize(CArchive& ar);
    // Called on every object created by a load that then failed, before the objects are
    // deleted: clear owned collections WITHOUT deleting their elements (the archive deletes
    // every object it created exactly once). Default: nothing.
    virtual void ForgetOwnedObjects();

    bool IsKindOf(const CRuntimeClass* c) const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

private:
    static inline std::atomic<long> s_live{0};
};

// Adds a class record to the registry; used by IMPLEMENT_SERIAL / IMPLEMENT_DYNAMIC. A second
// record under a name already taken is refused (reported as a failed check).
struct AfxClassInit {
    explicit AfxClassInit(const CRuntimeClass* c);
};

// Removes a class record that AfxClassInit added, as a library that registered its classes
// is unloaded; a record of another class under the same name stays.
void AfxClassTerm(const CRuntimeClass* c);

// Calls `fn` once for every class record in the registry, in no set order: a test takes the
// classes a program holds from it.
void AfxDoForAllClasses(const std::function<void(const CRuntimeClass*)>& fn);

#define RUNTIME_CLASS(name) (&name::class##name)

// In the class body.
#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
    static const CRuntimeClass class##name;                                                        \
    static const CRuntimeClass* GetThisClass() {                                                   \
        return &class##name;                                                                       \
    }                                                                                              \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(name)                                                                       \
    DECLARE_DYNAMIC(name)                                                                          \
    static CObject* CreateObject();

// In the .cpp. `base` is the run-time base recorded for the class, which may differ from the
// C++ base. Both register the class by name; a reader refuses to create a dynamic-only class.
#define IMPLEMENT_DYNAMIC(name, base)                                                              \
    const CRuntimeClass name::class##name = {#name, 0xFFFFu, nullptr, RUNTIME_CLASS(base)};        \
    const CRuntimeClass* name::GetRuntimeClass() const {                                           \
        return &name::class##name;                                                                 \
    }                                                                                              \
    static const AfxClassInit afxInit##name(&name::class##name);

// The record alone, for a library that registers its classes itself, all at once and in its
// own order (AfxClassInit on load, AfxClassTerm on unload).
#define IMPLEMENT_SERIAL_RECORD(name, base, schema)                                                \
    CObject* name::CreateObject() {                                                                \
        return new name;                                                                           \
    }                                                                                              \
    const CRuntimeClass name::class##name = {#name, static_cast<unsigned>(schema),                 \
                                             &name::CreateObject, RUNTIME_CLASS(base)};            \
    const CRuntimeClass* name::GetRuntimeClass() const {                                           \
        return &name::class##name;                                                                 \
    }

#define IMPLEMENT_SERIAL(name, base, schema)                                                       \
    IMPLEMENT_SERIAL_RECORD(name, base, schema)                                                    \
    static const AfxClassInit afxInit##name(&name::class##name);
