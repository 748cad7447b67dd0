#include "readerctl/unitlink/UnitRequestTable.h"

#include "platform/win/Warning.h"

#include <string>

namespace mor::readerctl {

namespace {

using F = RequestField;
using K = UnitKindTest;

const std::vector<UnitRequestForm> kForms = {
    {101, K::ClassTen, 10, 4, {F::ByteSelectedDisk}},
    {101, K::Mobile, 9, 1, {}},
    {101, K::Any, 0, 0, {}},
    {102, K::Any, 0, 1, {}},
    {103, K::KindZero, 1, 2, {F::ByteP2, F::WordP1}},
    {103, K::ClassTen, 10, 3, {F::ByteP2, F::LongP1, F::ByteSelectedDisk}},
    {103, K::Any, 1, 102, {F::ByteP2, F::LongP1}},
    {104, K::KindZero, 1, 3, {F::WordP1}},
    {104, K::ClassTen, 10, 2, {F::LongP1, F::ByteSelectedDisk}},
    {104, K::Any, 1, 103, {F::LongP1}},
    {106, K::ThirtyTwoCamera, 1, 104, {F::WordCameraMask32, F::WordCameraMask16}},
    {106, K::Any, 1, 4, {F::WordCameraMask16}},
    {118, K::Any, 5, 0, {F::ByteP1, F::LongPasswordDigest}},
    {139, K::Any, 4, 1, {F::MenuBlockUpload17}},
    {162, K::Any, 9, 6, {F::LongP1, F::LongP2}},
    {165, K::Any, 9, 0, {F::LongP1, F::LongP2}},
};

size_t FieldBytes(RequestField field) {
    switch (field) {
    case F::ByteP1:
    case F::ByteP2:
    case F::ByteSelectedDisk:
        return 1;
    case F::WordP1:
    case F::WordCameraMask16:
    case F::WordCameraMask32:
        return 2;
    case F::LongP1:
    case F::LongP2:
    case F::LongPasswordDigest:
        return 4;
    case F::MenuBlockUpload17:
        return 17;
    case F::None:
        break;
    }
    return 0;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, size_t width) {
    for (size_t i = width; i-- > 0;) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

const char* FieldName(RequestField field) {
    return field == F::ByteP1 ? "p1" : "p2";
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
        return kind == '@';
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

std::vector<uint8_t> BuildRequestPacket(const UnitRequestForm& form, int32_t p1, int32_t p2,
                                        const RequestValues& values) {
    size_t length = 0;
    for (RequestField field : form.fields) {
        length += FieldBytes(field);
    }
    std::vector<uint8_t> packet{0xFF, 0xFF, form.messageClass, form.messageType};
    packet.reserve(8 + length);
    PutBigEndian(packet, uint32_t(length), 4);
    for (RequestField field : form.fields) {
        switch (field) {
        case F::ByteP1:
        case F::ByteP2: {
            const int32_t value = field == F::ByteP1 ? p1 : p2;
            if (value < 0 || value > 255) {
                win::ReportWarning("unit request " + std::to_string(form.code) + ": byte field " +
                                   FieldName(field) + " = " + std::to_string(value) +
                                   " out of 0-255: not sent");
                return {};
            }
            packet.push_back(uint8_t(value));
            break;
        }
        case F::WordP1:
            PutBigEndian(packet, uint32_t(p1), 2);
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
            for (size_t i = 0; i < 17; ++i) {
                packet.push_back(i < values.menuBlockUpload.size() ? values.menuBlockUpload[i] : 0);
            }
            break;
        case F::None:
            break;
        }
    }
    return packet;
}

} // namespace mor::readerctl
