#include "console/site/CSiteList.h"

#include "console/site/CSite.h"
#include "platform/base/Format.h"

#include <vector>

void CSiteList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Only what reading accepts: an empty entry or a non-site would make the whole file
        // unreadable, so it fails the save instead and the old file stays.
        ar.WriteCount(static_cast<size_t>(GetCount()));
        for (CObject* element : *this) {
            if (element == nullptr) {
                ar.Fail("a site, found an empty entry");
            }
            if (dynamic_cast<CSite*>(element) == nullptr) {
                ar.Fail(mor::Format("a site, found class %s",
                                    element->GetRuntimeClass()->m_lpszClassName));
            }
            ar.WriteObject(element);
        }
        RebuildRecorders();
        return;
    }
    const size_t count = ar.ReadCount(2);
    std::vector<CObject*> sites;
    sites.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = ar.Offset();
        CObject* site = ar.ReadObject(RUNTIME_CLASS(CSite));
        if (site == nullptr) {
            ar.Fail("a site, found an empty entry", offset);
        }
        sites.push_back(site);
    }
    // Appended once all are read, so a damaged list leaves the list as it was.
    const bool wasEmpty = IsEmpty();
    for (CObject* site : sites) {
        AddTail(site);
    }
    if (!wasEmpty) {
        RebuildRecorders();
        return;
    }
    // Every entry was read as a site: no class test per entry.
    m_Recorders.clear();
    for (CObject* element : sites) {
        auto* site = static_cast<CSite*>(element);
        if (site->m_Word1 == kRecorderIconCode) {
            m_Recorders.push_back(site);
        }
    }
}

void CSiteList::RebuildRecorders() {
    m_Recorders.clear();
    for (CObject* element : *this) {
        auto* site = dynamic_cast<CSite*>(element);
        if (site != nullptr && site->m_Word1 == kRecorderIconCode) {
            m_Recorders.push_back(site);
        }
    }
}
