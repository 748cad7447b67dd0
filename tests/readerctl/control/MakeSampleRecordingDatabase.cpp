// Writes a recorder's database of the sample pictures through the control's database class,
// for the tests that play one through the control host: four cameras in turn, one field a
// second each, a till text on camera 2 and titles.
//   make-sample-rdb <file> [seconds]
#include "readerctl/database/clsDBAccess.h"
#include "tools/sample-recording/SampleRecording.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-sample-rdb <file> [seconds]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    mor::readerctl::clsDBAccess db;
    db.SetPrompt([](const std::string& text, unsigned, const std::string&) {
        std::fprintf(stderr, "%s\n", text.c_str());
    });
    uint8_t format = 0;
    if (db.CreateNewDatabase(file) != 0 || db.OpenDatabase(file, "RecordStream", format, false)) {
        return 1;
    }
    std::vector<uint8_t> titles(4 * 16, 0);
    for (int c = 0; c < 4; ++c) {
        const std::string title = samplerecording::CameraTitle(c);
        std::copy(title.begin(), title.end(), titles.begin() + c * 16);
    }
    db.AddCameraTitles(titles);
    constexpr uint32_t kStart = 0x2A300000;
    for (int s = 0; s < seconds; ++s) {
        for (int camera = 0; camera < 4; ++camera) {
            const uint32_t time = kStart + uint32_t(s);
            std::string error;
            const std::vector<uint8_t> field = samplerecording::SampleField(camera, time, 1, error);
            if (field.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            std::vector<uint8_t> text;
            if (camera == 2) {
                for (char c : samplerecording::TillText(time)) {
                    text.push_back(uint8_t(c));
                    text.push_back(0);
                }
            }
            if (db.AddToDatabase(time, camera == 1 ? 0x40 : 0, camera, text, field) != 0) {
                return 1;
            }
        }
    }
    return db.CloseDatabase().ok() ? 0 : 1;
}
