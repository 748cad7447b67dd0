#pragma once
// Class factories make the objects of one class. A class is served either by a factory
// registered in the process, or by a library loaded by name that exports
// "DllGetClassObject" (see MOR_COM_EXPORT_CLASS_OBJECT) and answers for its class identifiers.

#include "platform/com/Unknown.h"

#include <functional>
#include <memory>

namespace mor::com {

class IClassFactory : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IClassFactory;
    void* QueryInterface(const IID& iid) override {
        return iid == IID_IClassFactory || iid == IID_IUnknown ? this : nullptr;
    }
    // A new object, or null when it cannot be made.
    virtual std::shared_ptr<IUnknown> CreateInstance() = 0;
};

// A factory from a function (usually std::make_shared of the class).
std::shared_ptr<IClassFactory> MakeClassFactory(std::function<std::shared_ptr<IUnknown>()> make);

// The entry point a control library exports: sets *factory for a class it serves and returns
// true, else false.
using GetClassObjectFn = bool (*)(const CLSID* clsid, std::shared_ptr<IClassFactory>* factory);
inline constexpr const char* kGetClassObjectExport = "DllGetClassObject";

} // namespace mor::com

// In a control library's source: defines its DllGetClassObject over a function
// `bool Fn(const mor::com::CLSID&, std::shared_ptr<mor::com::IClassFactory>*)`.
#define MOR_COM_EXPORT_CLASS_OBJECT(Fn)                                                            \
    extern "C" __attribute__((visibility("default"))) bool DllGetClassObject(                      \
        const mor::com::CLSID* clsid, std::shared_ptr<mor::com::IClassFactory>* factory) {         \
        return clsid != nullptr && factory != nullptr && Fn(*clsid, factory);                      \
    }
