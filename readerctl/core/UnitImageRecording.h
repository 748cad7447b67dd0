#pragma once
// Where an image from a unit goes besides the screen: the record file (".rdb") that the
// container opened with Open_Record_File or the record-database command. The image handler
// offers every image it accepts; the recording decides whether to write it (a file is open and
// recording is not paused), and stops or closes the file when the database refuses one.
// Until the recording part is there, nothing is written.

#include <cstdint>
#include <span>
#include <string>

namespace mor::readerctl {

// One image as the image handler took it out of its packet.
struct UnitImage {
    std::span<const uint8_t> field; // the wavelet field, header and data
    uint32_t unitTime = 0;
    uint8_t flags = 0;         // the packet's whole flags byte
    uint8_t camera = 0;        // 0-31
    uint8_t videoStandard = 0; // byte 0 of the packet
    int32_t block = 0;
    uint8_t fieldNumber = 0;
    std::u16string text; // the ATM/POS text, empty when the image had none
};

class UnitImageRecording {
public:
    virtual ~UnitImageRecording() = default;

    // A record file is open (paused or not).
    virtual bool RecordFileOpen() const = 0;
    // Writes the image when a record file is open and recording runs. singleCameraLayout: the
    // screen shows one camera, which decides how a refused image ends the recording.
    virtual void RecordImage(const UnitImage& image, bool singleCameraLayout) = 0;
    // A camera-title block from the unit, added while a record file is open.
    virtual void AddRecordFileCameraTitles(std::span<const uint8_t> titleBlock) = 0;
    // Another source takes over the recording database member.
    virtual void ReleaseRecordDatabase() = 0;
};

} // namespace mor::readerctl
