// The start-up probes of the two FlashPoint cards. Both load the card library by name, so the
// console also starts on a PC without one: a library that does not load, or lacks one of the
// entry points, is no card.

#include "console/app/CMor3App.h"

#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"

#include <string_view>

namespace {

using mor::capture::CardLibrary;

template <class QueryFn, class Query>
int ProbeCard(std::string_view libraryName, const char* queryName, Query query) {
    mor::Result<CardLibrary> library = CardLibrary::Load(libraryName);
    if (!library) {
        return -1;
    }
    auto locate = library.value().GetProc<FPV_LocateFn>("FPV_Locate");
    auto init = library.value().GetProc<FPV_InitFn>("FPV_Init");
    auto found = library.value().GetProc<QueryFn>(queryName);
    auto cleanup = library.value().GetProc<FPV_CleanupFn>("FPV_Cleanup");
    if (!locate || !init || !found || !cleanup) {
        return -1;
    }
    if (locate.value()() != 0) {
        return -1;
    }
    init.value()();
    query(found.value());
    cleanup.value()();
    return 0;
}

} // namespace

int CMor3App::ProbeFlashPoint3DCard() {
    return ProbeCard<FPV_GetMiscParmFn>("fp3d32.dll", "FPV_GetMiscParm",
                                        [](FPV_GetMiscParmFn getMiscParm) {
                                            int32_t model = 0;
                                            getMiscParm(46, &model);
                                        });
}

int CMor3App::ProbeFlashPointVgaCard() {
    return ProbeCard<FPV_GetVersionInfoFn>("fpv32.dll", "FPV_GetVersionInfo",
                                           [](FPV_GetVersionInfoFn getVersionInfo) {
                                               FPV_VersionInfo info{};
                                               getVersionInfo(&info);
                                           });
}
