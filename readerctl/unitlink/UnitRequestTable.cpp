#include "readerctl/unitlink/UnitRequestTable.h"

#include "readerctl/unitlink/UnitPacketReader.h"

#include <string>

namespace mor::readerctl {

namespace {

using F = RequestField;
using K = UnitKindTest;

// Two searches: the one-mask form of 64 bytes and the 32-camera form of 68.
const std::vector<RequestField> kSearch16 = {
    F::WordSearchMask16, F::WordEventMask16,      F::LongSearchStart,
    F::LongSearchStop,   F::WordSearchTextLength, F::SearchText50,
};
const std::vector<RequestField> kSearch32 = {
    F::WordSearchMask32, F::WordSearchMask16, F::WordEventMask32,      F::WordEventMask16,
    F::LongSearchStart,  F::LongSearchStop,   F::WordSearchTextLength, F::SearchText50,
};

const std::vector<UnitRequestForm> kForms = {
    // Playback, live view, disk and search.
    {101, K::ClassTen, 10, 4, {F::ByteSelectedDisk}},
    {101, K::Mobile, 9, 1, {}},
    {101, K::Any, 0, 0, {}},
    {102, K::Any, 0, 1, {}},
    {188, K::Any, 2, 1, {}},
    {103, K::KindZero, 1, 2, {F::ByteP2, F::WordP1}},
    {103, K::ClassTen, 10, 3, {F::ByteP2, F::LongP1, F::ByteSelectedDisk}},
    {103, K::Any, 1, 102, {F::ByteP2, F::LongP1}},
    {104, K::KindZero, 1, 3, {F::WordP1}},
    {104, K::ClassTen, 10, 2, {F::LongP1, F::ByteSelectedDisk}},
    {104, K::Any, 1, 103, {F::LongP1}},
    {106, K::ThirtyTwoCamera, 1, 104, {F::WordCameraMask32, F::WordCameraMask16}},
    {106, K::Any, 1, 4, {F::WordCameraMask16}},
    {121, K::Any, 1, 5, {F::ByteP1}},
    {122, K::Any, 1, 6, {F::LongP1}},
    {123, K::ClassTen, 10, 1, {F::WordP1, F::ByteSelectedDisk}},
    {123, K::Any, 1, 7, {F::WordP1}},
    {114, K::Any, 0, 2, {}},
    {115, K::Any, 0, 3, {}},
    {118, K::Any, 5, 0, {F::ByteP1, F::LongPasswordDigest}},
    {171, K::Any, 5, 1, {}},
    {126, K::ThirtyTwoCamera, 0, 104, kSearch32},
    {126, K::Any, 0, 4, kSearch16},
    {128, K::Any, 0, 5, {}},
    {134, K::Any, 0, 6, {F::ByteP1}},
    {130, K::Any, 6, 0, {}},
    {148, K::Any, 10, 0, {}},
    {149,
     K::Any,
     13,
     0,
     {F::LongSearchStart, F::LongSearchStop, F::WordSearchCameraBit, F::ByteZero,
      F::ActivityGrid512}},
    {192, K::Any, 0, 7, {F::LongChunkDelay, F::LongChunkSize}},
    // Menu blocks, domes, texts, disk operations and audio: one form for every unit.
    {137, K::Any, 4, 0, {F::ByteMenuBlockNumber}},
    {139, K::Any, 4, 1, {F::MenuBlockUpload17}},
    {143, K::Any, 4, 2, {F::ByteKeyCode}},
    {142, K::Any, 7, 0, {F::DomeCommand3}},
    {190, K::Any, 7, 1, {F::MouseTrack4}},
    {144, K::Any, 8, 0, {F::ByteTextCamera, F::ByteTextEvent, F::TextBytes}},
    {165, K::Any, 9, 0, {F::LongP1, F::LongP2}},
    {162, K::Any, 9, 6, {F::LongP1, F::LongP2}},
    {156, K::Any, 9, 2, {F::LongP1, F::LongP2}},
    {157, K::Any, 9, 7, {}},
    {164, K::Any, 9, 4, {}},
    {173, K::Any, 9, 11, {F::LongP1, F::LongP2}},
    {169, K::Any, 9, 3, {}},
    {174, K::Any, 9, 12, {}},
    {175, K::Any, 9, 8, {F::LongUnitDate}},
    {183, K::Any, 9, 13, {F::ByteUnitOption}},
    {168, K::Any, 11, 0, {F::ByteP1, F::WordAudioBytesMin, F::WordAudioBytesMax}},
};

// The longest text the 16-bit length of request 144 can carry with its two bytes before it.
constexpr size_t kLongestUnitText = 65'533;

size_t FieldBytes(RequestField field, const RequestValues& values) {
    switch (field) {
    case F::ByteP1:
    case F::ByteP2:
    case F::ByteSelectedDisk:
    case F::ByteMenuBlockNumber:
    case F::ByteKeyCode:
    case F::ByteTextCamera:
    case F::ByteTextEvent:
    case F::ByteUnitOption:
    case F::ByteZero:
        return 1;
    case F::WordP1:
    case F::WordCameraMask16:
    case F::WordCameraMask32:
    case F::WordAudioBytesMin:
    case F::WordAudioBytesMax:
    case F::WordSearchMask16:
    case F::WordSearchMask32:
    case F::WordEventMask16:
    case F::WordEventMask32:
    case F::WordSearchTextLength:
    case F::WordSearchCameraBit:
        return 2;
    case F::DomeCommand3:
        return 3;
    case F::LongP1:
    case F::LongP2:
    case F::LongPasswordDigest:
    case F::LongUnitDate:
    case F::LongChunkDelay:
    case F::LongChunkSize:
    case F::LongSearchStart:
    case F::LongSearchStop:
    case F::MouseTrack4:
        return 4;
    case F::MenuBlockUpload17:
        return 17;
    case F::SearchText50:
        return kSearchTextBytes;
    case F::ActivityGrid512:
        return kActivityGridBytes;
    case F::TextBytes:
        return values.text.size();
    case F::None:
        break;
    }
    return 0;
}

// Bytes of a value that must fit them whole; false when it does not.
bool PutChecked(std::vector<uint8_t>& out, int64_t value, size_t width) {
    if (value < 0 || value >= (int64_t(1) << (8 * width))) {
        return false;
    }
    PutBigEndian(out, uint32_t(value), width);
    return true;
}

// Bytes copied as they are, padded with zeros to the field's width.
void PutBytes(std::vector<uint8_t>& out, std::span<const uint8_t> bytes, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < bytes.size() ? bytes[i] : 0);
    }
}

void PutText(std::vector<uint8_t>& out, std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
    }
}

} // namespace

std::span<const UnitRequestForm> UnitRequestForms() {
    return kForms;
}

bool KindFits(UnitKindTest test, uint8_t kind) {
    switch (test) {
    case K::Any:
        return true;
    case K::KindZero:
        return kind == 0;
    case K::ClassTen:
        return kind == 'p' || kind == 'P' || kind == '!';
    case K::Mobile:
        return kind == kMobileUnitKind;
    case K::ThirtyTwoCamera:
        return kind == 'P' || (kind >= 0x20 && kind <= 0x2F);
    case K::None:
        break;
    }
    return false;
}

const UnitRequestForm* FindRequestForm(int16_t code, uint8_t unitKind) {
    for (const UnitRequestForm& form : kForms) {
        if (form.code == code && KindFits(form.kind, unitKind)) {
            return &form;
        }
    }
    return nullptr;
}

CameraMaskPair ScreenCameraMasks(const ScreenLayoutState& layout, uint8_t unitKind,
                                 bool showRq9Menus, const LinkOptions& options) {
    CameraMaskPair masks;
    for (int i = 0; i < 16; ++i) {
        masks.mask16 |= layout.CellOfCamera[size_t(i)] != kCameraNotShown ? 1 << i : 0;
        masks.mask32 |= layout.CellOfCamera[size_t(i + 16)] != kCameraNotShown ? 1 << i : 0;
    }
    if (!KindFits(UnitKindTest::ThirtyTwoCamera, unitKind) && layout.ScreenMode == 10 &&
        showRq9Menus) {
        masks.mask16 = 255;
    }
    if (options.customCameraMask) {
        masks.mask16 = options.customCameraMask16;
        masks.mask32 = options.customCameraMask32;
    }
    return masks;
}

BuiltRequest BuildRequestPacket(const UnitRequestForm& form, int32_t p1, int32_t p2,
                                const RequestValues& values) {
    size_t length = 0;
    for (RequestField field : form.fields) {
        length += FieldBytes(field, values);
    }
    BuiltRequest built;
    std::vector<uint8_t>& packet = built.packet;
    packet = UnitPacketHeader(form.messageClass, form.messageType, uint32_t(length));
    packet.reserve(UnitPacketReader::kHeaderBytes + length);
    const SearchParameters& search = values.search;
    auto refuse = [&](const std::string& why) {
        return BuiltRequest{{}, "unit request " + std::to_string(form.code) + ": " + why};
    };
    auto outOfRange = [&](const char* what, int64_t value, const char* range) {
        return refuse(std::string(what) + " " + std::to_string(value) + " is outside " + range);
    };
    for (RequestField field : form.fields) {
        switch (field) {
        case F::ByteP1:
        case F::ByteP2: {
            const int32_t value = field == F::ByteP1 ? p1 : p2;
            if (!PutChecked(packet, value, 1)) {
                return outOfRange(field == F::ByteP1 ? "p1" : "p2", value, "0-255");
            }
            break;
        }
        case F::WordP1:
            // A block of a unit without a kind, or a play position.
            if (!PutChecked(packet, p1, 2)) {
                return outOfRange("p1", p1, "0-65535");
            }
            break;
        case F::LongP1:
            PutBigEndian(packet, uint32_t(p1), 4);
            break;
        case F::LongP2:
            PutBigEndian(packet, uint32_t(p2), 4);
            break;
        case F::ByteSelectedDisk:
            packet.push_back(values.selectedDisk);
            break;
        case F::LongPasswordDigest:
            PutBigEndian(packet, uint32_t(values.passwordDigest), 4);
            break;
        case F::WordCameraMask16:
            PutBigEndian(packet, uint32_t(values.cameraMask16), 2);
            break;
        case F::WordCameraMask32:
            PutBigEndian(packet, uint32_t(values.cameraMask32), 2);
            break;
        case F::MenuBlockUpload17:
            PutBytes(packet, values.menuBlockUpload, 17);
            break;
        case F::ByteMenuBlockNumber:
            packet.push_back(values.menuBlockNumber);
            break;
        case F::ByteKeyCode:
            packet.push_back(values.keyCode);
            break;
        case F::ByteTextCamera:
            if (!PutChecked(packet, values.textCamera, 1)) {
                return outOfRange("the text's camera", values.textCamera, "0-255");
            }
            break;
        case F::ByteTextEvent:
            if (!PutChecked(packet, values.textEvent, 1)) {
                return outOfRange("the text's event", values.textEvent, "0-255");
            }
            break;
        case F::TextBytes:
            if (values.text.size() > kLongestUnitText) {
                return refuse("a text of " + std::to_string(values.text.size()) +
                              " characters is longer than 65533");
            }
            PutText(packet, values.text, values.text.size());
            break;
        case F::DomeCommand3:
        case F::MouseTrack4: {
            const size_t width = field == F::DomeCommand3 ? 3 : 4;
            if (values.domeMessage.size() != width) {
                return refuse("no dome message of " + std::to_string(width) + " bytes waits");
            }
            PutBytes(packet, values.domeMessage, width);
            break;
        }
        case F::LongUnitDate:
            PutBigEndian(packet, values.unitDate, 4);
            break;
        case F::ByteUnitOption:
            packet.push_back(values.unitOption);
            break;
        case F::WordAudioBytesMin:
            PutBigEndian(packet, uint32_t(values.audioBytesMin), 2);
            break;
        case F::WordAudioBytesMax:
            PutBigEndian(packet, uint32_t(values.audioBytesMax), 2);
            break;
        case F::LongChunkDelay:
            PutBigEndian(packet, uint32_t(values.chunkDelay), 4);
            break;
        case F::LongChunkSize:
            PutBigEndian(packet, uint32_t(values.chunkSize), 4);
            break;
        case F::WordSearchMask16:
            PutBigEndian(packet, uint32_t(search.SearchMask16), 2);
            break;
        case F::WordSearchMask32:
            PutBigEndian(packet, uint32_t(search.SearchMask32), 2);
            break;
        case F::WordEventMask16:
            PutBigEndian(packet, uint32_t(search.EventMask16), 2);
            break;
        case F::WordEventMask32:
            PutBigEndian(packet, uint32_t(search.EventMask32), 2);
            break;
        case F::LongSearchStart:
            PutBigEndian(packet, search.SearchStartTime, 4);
            break;
        case F::LongSearchStop:
            PutBigEndian(packet, search.SearchStopTime, 4);
            break;
        case F::WordSearchTextLength:
            if (search.SearchText.size() > kSearchTextBytes) {
                return refuse("a search text of " + std::to_string(search.SearchText.size()) +
                              " characters is longer than 50");
            }
            PutBigEndian(packet, uint32_t(search.SearchText.size()), 2);
            break;
        case F::SearchText50:
            PutText(packet, search.SearchText, kSearchTextBytes);
            break;
        case F::WordSearchCameraBit:
            PutBigEndian(packet, uint32_t(values.searchCameraBit), 2);
            break;
        case F::ByteZero:
            packet.push_back(0);
            break;
        case F::ActivityGrid512:
            PutBytes(packet, values.activityGrid, kActivityGridBytes);
            break;
        case F::None:
            break;
        }
    }
    return built;
}

} // namespace mor::readerctl
