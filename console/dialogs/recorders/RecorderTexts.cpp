/*
 * Puts the headings of the recorder and camera grids and the tool tips of the recorder-link
 * buttons into the string table, at consecutive ids counted up from three base values.
 */
#include "console/dialogs/recorders/RecorderTexts.h"

#include "platform/afx/Resources.h"

#include <mutex>

// The once flag lets callers run this as often as they like: the first call registers the texts
// and later ones return at once.
void RegisterRecorderTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* const headings[] = {"IP Address", "Vorn Name", "Map", ""};
        for (UINT i = 0; i < 4; ++i) {
            mor::afx::RegisterString(kRecorderHeadingText + i, headings[i]);
        }
        const char* const cameraHeadings[] = {"Input", "Cmra Nmbr", "Camera Name", "Map"};
        for (UINT i = 0; i < 4; ++i) {
            mor::afx::RegisterString(kCameraHeadingText + i, cameraHeadings[i]);
        }
        const char* const tips[] = {"Play",
                                    "Play Reverse",
                                    "Fast Forward",
                                    "Rewind",
                                    "Next Frame",
                                    "Previous Frame",
                                    "Stop",
                                    "Pause",
                                    "Play Last 1 min.",
                                    "Play Last 5 min.",
                                    "Play Last 15 min.",
                                    "Play From Start",
                                    "Play Live Video",
                                    "Play Recorded",
                                    "Single Camera, Small Image",
                                    "Single Camera, Large Image",
                                    "All Cameras",
                                    "Print"};
        // The loop counts are written out and not taken from the arrays, so adding a text means
        // changing both. The id is the base plus the index: "Pause" is entry 7 and gets 247,
        // "Print" is entry 17 and gets 257.
        for (UINT i = 0; i < 18; ++i) {
            mor::afx::RegisterString(kRecorderButtonTipText + i, tips[i]);
        }
    });
}
