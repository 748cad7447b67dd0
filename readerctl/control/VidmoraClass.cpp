/*
 * Ties the control's class id to a factory for use inside this process, or to a library name for
 * the registry.
 */
#include "readerctl/control/VidmoraClass.h"

#include "platform/com/ClassRegistry.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraIds.h"

namespace mor::readerctl {

std::shared_ptr<com::IClassFactory> VidmoraFactory() {
    // Each call of the lambda makes a new control, so no instance is kept here.
    return com::MakeClassFactory([] { return std::make_shared<Vidmora>(); });
}

void RegisterVidmoraInProcess() {
    com::ClassRegistry::Instance().RegisterClassObject(CLSID_Vidmora, kVidmoraProgId,
                                                       VidmoraFactory());
}

void RevokeVidmoraInProcess() {
    com::ClassRegistry::Instance().RevokeClassObject(CLSID_Vidmora);
}

Result<void> RegisterTreviconServer() {
    // Passes no factory, only names, and hands the result back for the caller to check.
    return com::ClassRegistry::RegisterServer(CLSID_Vidmora, kVidmoraProgId, kTreviconLibrary);
}

} // namespace mor::readerctl
