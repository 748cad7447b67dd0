// Fuzz entry point for the activity grid editor's bytes from a unit, without the window: the
// editor's grids open for the number of cameras of the input's first byte (up to 16) and ask
// for camera 1's grid, as the editor does when it opens; then each further part of the input
// picks a camera (a byte below 0x80: asked for the first time only), brings a whole answer
// (0x80 + n: the next n bytes) as the unit's grid reply does, or one byte of an answer (0xC0 +
// index: the next byte its value). An answer goes to the camera whose request is the oldest
// unanswered one: its first 32 bytes (zeros after a short one) become that camera's grid, and a
// 32nd single byte ends it; an answer nobody asked for is dropped and changes nothing.
#include "fuzz/FuzzChecks.h"
#include "readerctl/browse/ActGridAnswers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

// What the grids must hold: kept here by the rule above, apart from the class.
struct Expected {
    std::vector<std::array<uint8_t, clsActGrid::kBytes>> grids;
    std::vector<bool> asked;
    std::deque<int> waiting;
    int bytesOfAnswer = 0;

    void Byte(int index, uint8_t value) {
        if (index < clsActGrid::kBytes) {
            grids[size_t(waiting.front())][size_t(index)] = value;
        }
        if (++bytesOfAnswer == clsActGrid::kBytes) {
            waiting.pop_front();
            bytesOfAnswer = 0;
        }
    }
};

void Compare(const ActGridAnswers& answers, const Expected& expected) {
    Require(answers.Waiting() == !expected.waiting.empty(), "a request lost or made up");
    for (int camera = 0; camera < ActGridAnswers::kMaxCameras + 2; ++camera) {
        const clsActGrid* grid = answers.Grid(camera);
        if (camera >= int(expected.grids.size())) {
            Require(grid == nullptr, "a grid past the camera count");
            continue;
        }
        Require(grid != nullptr, "a camera of the count has no grid");
        Require(grid->Bytes() == expected.grids[size_t(camera)],
                "a grid is not the bytes of the answers it was given");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int cameras = data[0] % (ActGridAnswers::kMaxCameras + 1);
    ActGridAnswers answers;
    answers.Reset(cameras);
    Require(answers.Count() == cameras, "the grids are not the cameras asked for");
    Expected expected;
    expected.grids.resize(size_t(cameras));
    expected.asked.resize(size_t(cameras));
    auto choose = [&](int camera) {
        const bool first = camera < cameras && !expected.asked[size_t(camera)];
        Require(answers.AskOnce(uint8_t(camera)) == first,
                "a grid asked for again, never, or for a camera it does not hold");
        if (first) {
            expected.asked[size_t(camera)] = true;
            expected.waiting.push_back(camera);
        }
    };
    choose(0);
    for (size_t at = 1; at < size;) {
        const uint8_t part = data[at++];
        const bool waiting = !expected.waiting.empty();
        if (part < 0x80) {
            choose(part % 20);
        } else if (part < 0xC0) {
            const size_t count = std::min<size_t>(part - 0x80, size - at);
            const std::span<const uint8_t> bytes(data + at, count);
            at += count;
            Require(answers.Receive(bytes) == waiting,
                    "an answer taken without a request, or dropped with one");
            if (waiting) {
                expected.bytesOfAnswer = 0;
                for (int i = 0; i < clsActGrid::kBytes; ++i) {
                    expected.Byte(i, size_t(i) < count ? bytes[size_t(i)] : 0);
                }
            }
        } else {
            const uint8_t index = part - 0xC0;
            const uint8_t value = at < size ? data[at++] : 0;
            Require(answers.SetByte(index, value) == waiting,
                    "a byte taken without a request, or dropped with one");
            if (waiting) {
                expected.Byte(index, value);
            }
        }
        Compare(answers, expected);
    }
    return 0;
}
