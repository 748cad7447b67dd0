#pragma once
// The recorder setup dialog in its camera input mode, as the camera dialogs reach it: the
// camera, its recorder and input in; the input chosen (0: none) and its recorder out, or
// nothing when the operator cancelled.

#include <functional>
#include <optional>
#include <string>

class CVorn;

struct RecorderInputRequest {
    std::string mapName;
    int camera = -1;
    CVorn* recorder = nullptr;
    int recorderNumber = -1;
    int input = -1; // -1 when the camera has no recorder
};

struct RecorderInputChoice {
    int input = 0;
    CVorn* recorder = nullptr;
    int recorderNumber = -1;
};

using RecorderInputChooser =
    std::function<std::optional<RecorderInputChoice>(const RecorderInputRequest&)>;

// Shown when no map holds a recorder to choose from.
inline constexpr const char* kNoRecorderMessage =
    "Do Vorn icon setup before assigning camera input.";
