#pragma once
// The export window (frmSaveFile) as the unit link's image handler sees it: while a ".rqb" export
// runs, each image of a camera on screen is offered to it by its block, and the rows it takes go
// into the export's database. Until the export part is there, no export runs.

#include "readerctl/core/MobileUnitDatabase.h"

#include <cstdint>

namespace mor::readerctl {

class ExportWindow {
public:
    virtual ~ExportWindow() = default;

    // The export's database while an export runs; none otherwise.
    virtual MobileUnitDatabase* ExportDatabase() { return nullptr; }
    // An image of this block arrived: 1 when the export wants it stored. The block
    // kExportEnds ends the export.
    virtual int32_t NewImage(int32_t block) {
        (void)block;
        return 0;
    }
    static constexpr int32_t kExportEnds = 2'100'000'000;
};

} // namespace mor::readerctl
