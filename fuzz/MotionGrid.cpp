// Fuzz entry point for the activity grid editor's bytes from a unit: the editor opens for the
// number of cameras of the input's first byte, then each further part of the input either picks
// a camera in its list (a byte below 0x80: the row) or brings an answer (0x80 + n: the next n
// bytes, n at most 40) as the unit's grid reply does. An answer goes to the camera whose request
// is the oldest unanswered one, its 32 bytes (zeros after a short one, the rest of a long one
// dropped) becoming that camera's grid; an answer nobody asked for is dropped.
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"
#include "readerctl/browse/clsActGrid.h"
#include "readerctl/browse/frmActGrid.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

struct Requests : ActGridEvents {
    void ActCam(uint8_t&) override {}
    void ReqActData(uint8_t& camera) override { asked.push_back(camera); }
    void ActDone() override {}
    void ActCancel() override {}
    std::deque<uint8_t> asked;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::QtForms forms("motion-grid");
    static Requests requests;
    // Kept for the whole run: the form kit's list of forms goes before static objects do.
    static frmActGrid& editor = *new frmActGrid(requests);
    if (size == 0) {
        return 0;
    }
    requests.asked.clear();
    const uint8_t cameras = data[0] % 20;
    const bool opened = editor.Init(cameras);
    Require(opened == (cameras >= 1 && cameras <= frmActGrid::kMaxCameras),
            "the editor opened for a count it refuses, or refused one it holds");
    if (!opened) {
        return 0;
    }
    for (size_t at = 1; at < size;) {
        const uint8_t part = data[at++];
        if (part < 0x80) {
            editor.ChooseCamera(part % 24);
            continue;
        }
        const size_t count = std::min<size_t>(std::min<size_t>(part - 0x80, 40), size - at);
        const std::span<const uint8_t> bytes(data + at, count);
        at += count;
        const bool expected = !requests.asked.empty();
        Require(editor.ReceiveGridBytes(bytes) == expected,
                "an answer taken without a request, or dropped with one");
        if (!expected) {
            continue;
        }
        const uint8_t camera = requests.asked.front();
        requests.asked.pop_front();
        clsActGrid* grid = nullptr;
        Require(editor.GetCamActGrid(camera, grid) == 1 && grid != nullptr,
                "the camera asked for has no grid");
        for (int i = 0; i < clsActGrid::kBytes; ++i) {
            Require(grid->ActGrid(i) == (size_t(i) < bytes.size() ? bytes[size_t(i)] : 0),
                    "the grid is not the answer's bytes");
        }
    }
    return 0;
}
