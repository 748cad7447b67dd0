#pragma once
// A text log's owner that does nothing with its events: the log filled as playback fills it,
// for the fuzz entry and the benchmark.

#include "readerctl/browse/frmATMText.h"

namespace mor::readerctl::test {

class NoAtmTextEvents : public AtmTextEvents {
public:
    void PositionPlayPointer(int16_t&, int32_t&, uint8_t&, uint8_t&) override {}
    void Done() override {}
    void PrintPicture(int16_t&) override {}
    void LoadFormInfo(frmATMText&) override {}
    void SaveFormInfo(frmATMText&) override {}
};

} // namespace mor::readerctl::test
