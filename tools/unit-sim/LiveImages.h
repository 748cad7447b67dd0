#pragma once
// What a simulated unit serves live (recorder-unit --live, mobile-unit): the fields of a raw
// recorded file, one per image request, in the form the unit's kind takes (plain 101/0 with the
// header base of the kind and the field's till text after its picture, or 101/102 with sound for a
// mobile unit '@', its trailer naming the vehicle and the image quality), the recording's mu-law in
// the packets with sound and in the audio replies (111/0), and the titles of its cameras (100/1).
// The read-pointer request (1/2 of a unit of kind 0, 1/102 of the others) puts play at a field of a
// block: the next image asked for forward is that field.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace unitsim {

using Bytes = std::vector<uint8_t>;

class LiveImages {
public:
    // Reads every field of the raw recorded file; none (with why) when it holds none.
    static std::unique_ptr<LiveImages> Load(const std::filesystem::path& recording,
                                            std::string& why);
    ~LiveImages();

    // Appends every mu-law byte served to this file.
    bool SetServedAudioFile(const std::filesystem::path& file);
    // Writes every field served to this file, a line each: its camera, then its bytes in hex
    // as the block holds them.
    bool SetServedFieldsFile(const std::filesystem::path& file);
    // A unit of 32 cameras: every field of cameras 1 to 16 is served a second time, right
    // after it, as the camera 16 higher.
    void AddUpperCameras();
    // What a mobile unit's trailer says: the vehicle (its first 15 characters, zero-padded) and
    // the image quality.
    void SetVehicle(const std::string& vehicleId, uint8_t quality);
    // The title of camera `camera` (from 0) in the titles reply, in the unit's code page: its
    // first 16 bytes, zero-padded ("CAM 01" .. by default).
    void SetCameraTitle(uint8_t camera, std::string title);

    // The reply packets to a request, for a unit of this kind; none when the request is not
    // one that live images answer.
    std::optional<std::vector<Bytes>> RepliesTo(uint8_t messageClass, uint8_t messageType,
                                                const uint8_t* payload, size_t size,
                                                uint8_t unitKind);

    // The next field as a mobile unit uploads it: 101/100 (layout 1: block, time, flags, the
    // picture) or 101/102 (layout 2), the trailer and sound after the picture. With
    // `wordsPastBody` the picture's word count claims more than the message holds.
    Bytes UploadImage(int layout, bool wordsPastBody);
    // Appends the picture of every image served (as the field was recorded) to this file.
    bool SetServedImagesFile(const std::filesystem::path& file);

    size_t FieldCount() const { return m_fields.size(); }

    // Where a field lies on the recording, for a unit that plays its disk in order.
    struct FieldPlace {
        uint32_t block = 0;
        uint8_t fieldNumber = 0;
        uint8_t camera = 0;
        uint32_t time = 0;
    };
    FieldPlace PlaceOf(size_t index) const;
    // The field at `index` as a mobile unit sends it in play (101/102, its block in the header).
    Bytes MobileImageAt(size_t index);

private:
    struct Field {
        Bytes wire; // the field as the block holds it
        uint8_t camera = 0;
        uint8_t videoStandard = 0;
        uint8_t fieldNumber = 0;
        uint32_t block = 0;
        uint32_t time = 0;
        uint8_t eventType = 0;
        Bytes text; // the till's text the field carries, as recorded (code page 1252)
    };

    Bytes ImageReply(const Field& field, uint8_t unitKind);
    Bytes MobileImage(const Field& field, uint8_t messageType, bool wordsPastBody);
    void NoteServed(const Field& field);
    Bytes NextAudio(size_t count);
    const Field& NextField(uint8_t camera, bool forward);
    // Play at the first field of `block` numbered `field` or later; a block not recorded leaves
    // play where it stands.
    void MoveReadPointer(uint32_t block, uint8_t field);

    std::vector<Field> m_fields;
    size_t m_next = 0;
    // The read pointer was moved to m_next: the next forward image is that field itself.
    bool m_atReadPointer = false;
    Bytes m_mulaw;
    size_t m_audioAt = 0;
    uint8_t m_cameraCount = 0;
    std::FILE* m_served = nullptr;
    std::FILE* m_servedImages = nullptr;
    std::FILE* m_servedFields = nullptr;
    Bytes m_trailer;
    std::map<uint8_t, std::string> m_titles;
};

} // namespace unitsim
