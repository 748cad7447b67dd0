// Trevicon, the library that serves the video reader control to containers that load it by
// name.

#include "readerctl/control/VidmoraClass.h"
#include "readerctl/control/VidmoraIds.h"

namespace {

bool ServeClass(const mor::com::CLSID& clsid, std::shared_ptr<mor::com::IClassFactory>* factory) {
    if (clsid != mor::readerctl::CLSID_Vidmora) {
        return false;
    }
    *factory = mor::readerctl::VidmoraFactory();
    return true;
}

} // namespace

MOR_COM_EXPORT_CLASS_OBJECT(ServeClass)
