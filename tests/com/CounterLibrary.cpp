// The test library "comtestctl.dll": serves the counter by class identifier, as a control
// library does.

#include "CounterControl.h"

#include "platform/com/ClassFactory.h"

namespace {

bool GetCounterFactory(const mor::com::CLSID& clsid,
                       std::shared_ptr<mor::com::IClassFactory>* factory) {
    if (clsid != mor::com::test::CLSID_LibraryCounter) {
        return false;
    }
    *factory = mor::com::MakeClassFactory(
        [] { return std::make_shared<mor::com::test::CounterControl>(); });
    return true;
}

} // namespace

MOR_COM_EXPORT_CLASS_OBJECT(GetCounterFactory)
