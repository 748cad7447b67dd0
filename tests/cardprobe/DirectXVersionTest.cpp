// The DirectX version probe on V4L2: a folder of devices, each tried and named.

#include "CardprobeTestSupport.h"

#include "platform/capture/DirectXVersion.h"

#include <fstream>
#include <sstream>

namespace cardprobe::test {
namespace {

class DirectXVersionTest : public CardprobeTest {};

TEST_F(DirectXVersionTest, NoCaptureDeviceIsNoDirectX) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> named;
    };
    const Case cases[] = {
        {"no device at all", {}, {"No V4L2 device"}},
        {"a video node that is no device is tried and named",
         {"video0", "video1", "audio0"},
         {"video0", "video1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the folder name, so each case probes a folder that holds just
        // its own files.
        const std::filesystem::path devices = folder() / c.name;
        std::filesystem::create_directories(devices);
        for (const char* file : c.files) {
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the probe runs.
            std::ofstream(devices / file) << "not a device";
        }
        std::ostringstream diagnostics;
        EXPECT_EQ(mor::capture::ProbeDirectXVersion(diagnostics, devices),
                  mor::capture::kDirectXNone);
        for (const char* name : c.named) {
            EXPECT_NE(diagnostics.str().find(name), std::string::npos) << diagnostics.str();
        }
        // Only the second case has an audio0 file. Its absence from the diagnostics shows that the
        // probe passes over names that are not video nodes.
        EXPECT_EQ(diagnostics.str().find("audio0"), std::string::npos) << diagnostics.str();
    }
}

// The folder is not created here; the probe has to answer with kDirectXNone and name the path in
// its diagnostics.
TEST_F(DirectXVersionTest, MissingFolderIsNoDirectX) {
    std::ostringstream diagnostics;
    EXPECT_EQ(mor::capture::ProbeDirectXVersion(diagnostics, folder() / "absent"),
              mor::capture::kDirectXNone);
    EXPECT_NE(diagnostics.str().find("absent"), std::string::npos);
}

} // namespace
} // namespace cardprobe::test
