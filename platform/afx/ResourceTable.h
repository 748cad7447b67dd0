#pragma once
// Templates of one kind by their resource number (menus, key tables): a later registration of
// a number replaces the earlier one.

#include "platform/afx/AfxTypes.h"

#include <map>

namespace mor::afx {

template <class T>
class ResourceTable {
public:
    static void Register(const T& entry) { Entries()[entry.id] = entry; }
    static const T* Find(UINT id) {
        auto it = Entries().find(id);
        return it == Entries().end() ? nullptr : &it->second;
    }

private:
    static std::map<UINT, T>& Entries() {
        static std::map<UINT, T> entries;
        return entries;
    }
};

} // namespace mor::afx
