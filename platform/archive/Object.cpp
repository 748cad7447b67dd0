#include "platform/archive/Object.h"

#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/ObList.h"
#include "platform/archive/StringArray.h"
#include "platform/archive/WordArray.h"
#include "platform/base/Check.h"

#include <string>
#include <unordered_map>

namespace {

using ClassMap = std::unordered_map<std::string_view, const CRuntimeClass*>;

// Filled at static-init time from every translation unit, so it lives in a function-local
// static: it exists before the first registration whatever the order of initialisation.
// The framework's own collections are entered here as well, so that naming them keeps their
// code (and their records) in a program that links this library statically.
ClassMap& Registry() {
    static ClassMap registry = [] {
        ClassMap classes;
        for (const CRuntimeClass* c :
             {RUNTIME_CLASS(CObList), RUNTIME_CLASS(CObArray), RUNTIME_CLASS(CMapWordToOb),
              RUNTIME_CLASS(CMapStringToOb), RUNTIME_CLASS(CMapStringToString),
              RUNTIME_CLASS(CStringArray), RUNTIME_CLASS(CWordArray)}) {
            classes.emplace(c->m_lpszClassName, c);
        }
        return classes;
    }();
    return registry;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFFu, nullptr, nullptr};

AfxClassInit::AfxClassInit(const CRuntimeClass* c) {
    MOR_CHECK(c != nullptr && c->m_lpszClassName != nullptr, return );
    auto [it, inserted] = Registry().emplace(c->m_lpszClassName, c);
    MOR_CHECK(inserted || it->second == c, return );
}

void AfxClassTerm(const CRuntimeClass* c) {
    MOR_CHECK(c != nullptr && c->m_lpszClassName != nullptr, return );
    auto& registry = Registry();
    auto it = registry.find(c->m_lpszClassName);
    if (it != registry.end() && it->second == c) {
        registry.erase(it);
    }
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
    const auto& registry = Registry();
    auto it = registry.find(name);
    return it != registry.end() ? it->second : nullptr;
}

void AfxDoForAllClasses(const std::function<void(const CRuntimeClass*)>& fn) {
    for (const auto& [name, cls] : Registry()) {
        fn(cls);
    }
}

CObject::~CObject() {
    s_live.fetch_sub(1, std::memory_order_relaxed);
}

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

void CObject::ForgetOwnedObjects() {}

bool CObject::IsKindOf(const CRuntimeClass* c) const {
    return GetRuntimeClass()->IsDerivedFrom(c);
}
