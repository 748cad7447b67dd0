#pragma once
// The export window (frmSaveFile) as the unit link sees it: while a ".rqb" export runs, each
// image of a camera on screen is offered to it by its block, and the rows it takes go into the
// export's database; while a ".60D" export runs, each 2 MiB block the unit sends is handed to it.
// Without an export window no export runs.

#include "readerctl/core/MobileUnitDatabase.h"

#include <cstdint>
#include <span>

namespace mor::readerctl {

class ExportWindow {
public:
    virtual ~ExportWindow() = default;

    // The export's database while an export runs; none otherwise.
    virtual MobileUnitDatabase* ExportDatabase() = 0;
    // An image of this block arrived: 1 when the export wants it stored. The block
    // kExportEnds ends the export.
    virtual int32_t NewImage(int32_t block) = 0;
    // A 2 MiB block the unit sent in answer to the export's block request.
    virtual void NewBlock(std::span<const uint8_t> data) = 0;
    // The link to the unit is gone: an export under way ends with what it has saved.
    virtual void LinkEnded() = 0;
    static constexpr int32_t kExportEnds = 2'100'000'000;
    // The unit finished playing the span.
    static constexpr int32_t kSpanPlayed = 2'100'000'001;
};

} // namespace mor::readerctl
