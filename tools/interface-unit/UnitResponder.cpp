/*
 * Simulates the unit's side of the serial line as a state machine fed one byte at a time. Bytes
 * gather in m_command until a 7-character command ends in "~"; OnCommand answers it, and a
 * download handshake switches m_downloading on, after which bytes gather in m_record instead.
 * Checked records go into the image of m_target until the end record or a byte that fits no record
 * switches back. Replies and log records are appended to the caller's UnitOutput, while the held
 * points and images stay here between calls.
 */
#include "tools/interface-unit/UnitResponder.h"

#include "console/devices/SerialProtocolLog.h"

#include <algorithm>
#include <cstdio>

namespace mor::unit {
namespace {

constexpr size_t kCommandSize = 7;
constexpr size_t kMaxJunk = 64;
constexpr std::string_view kEndRecord = "3AFFFF000000";

// Capitals only: a lower-case digit gives -1, which ends a download in TakeRecordByte. HexByte
// does not check for -1, so its callers pass only characters that were tested on arrival.
int Hex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int HexByte(std::string_view text, size_t at) {
    return Hex(text[at]) * 16 + Hex(text[at + 1]);
}

} // namespace

std::string BuildEpromReply(std::string_view version) {
    return "@R" + std::string(version.substr(0, 3));
}

// Missing digits are filled with zeros and extra ones cut, so the reply is 35 characters long
// whatever comes in. With 240305070809 and the day first it is
// "@v030@p024@q005@r003@s007@t008@u009".
std::string BuildClockReply(std::string_view digits, bool dayFirst) {
    std::string d(digits.substr(0, 12));
    d.resize(12, '0');
    const std::string year = d.substr(0, 2), month = d.substr(2, 2), day = d.substr(4, 2);
    std::string reply;
    reply += std::string("@v0") + (dayFirst ? '3' : '1') + "0";
    reply += "@p0" + year;
    reply += "@q0" + (dayFirst ? day : month);
    reply += "@r0" + (dayFirst ? month : day);
    reply += "@s0" + d.substr(6, 2);
    reply += "@t0" + d.substr(8, 2);
    reply += "@u0" + d.substr(10, 2);
    return reply;
}

UnitResponder::UnitResponder(std::function<std::string()> clockNow)
    : m_clockNow(std::move(clockNow)) {}

void UnitResponder::Feed(std::string_view bytes, UnitOutput& out) {
    for (char byte : bytes) {
        // Asked anew for each byte, as a handshake and its first record may arrive in one buffer.
        if (m_downloading) {
            TakeRecordByte(byte, out);
        } else {
            TakeCommandByte(byte, out);
        }
    }
}

void UnitResponder::Answer(std::string_view bytes, UnitOutput& out) {
    // Silence drops the reply alone: commands are still logged, downloads still advance and
    // records are still stored.
    if (!m_settings.silent) {
        out.reply += bytes;
    }
}

void UnitResponder::FlushJunk(UnitOutput& out) {
    if (!m_junk.empty()) {
        out.records.push_back("junk " + mor::devices::PrintableBytes(m_junk));
        m_junk.clear();
    }
}

void UnitResponder::TakeCommandByte(char byte, UnitOutput& out) {
    m_command += byte;
    if (m_command.size() < kCommandSize) {
        return;
    }
    // The last seven bytes act as a window. When line noise precedes a command, its bytes leave at
    // the front one by one into m_junk until the "~" comes to stand last, so the command is still
    // found.
    if (m_command.back() != '~') {
        // Not a command where one should end: slide on by one byte.
        m_junk += m_command.front();
        m_command.erase(0, 1);
        if (m_junk.size() >= kMaxJunk) {
            FlushJunk(out);
        }
        return;
    }
    // Logged first, so the junk stands before the command it preceded.
    FlushJunk(out);
    const std::string command = std::move(m_command);
    m_command.clear();
    OnCommand(command, out);
}

void UnitResponder::OnCommand(std::string_view command, UnitOutput& out) {
    out.records.emplace_back(mor::devices::PrintableBytes(command));
    if (command == "000&45~") {
        Answer(BuildEpromReply(m_settings.eprom), out);
    } else if (command == "000&55~") {
        const std::string digits =
            m_settings.clockDigits.empty() && m_clockNow ? m_clockNow() : m_settings.clockDigits;
        Answer(BuildClockReply(digits, m_settings.dayFirst), out);
    } else if (command == "000+63~") {
        Answer(HeldReports(), out);
    } else if (command.substr(0, 3) == "085" && (command[3] == 'e' || command[3] == 'q')) {
        // This answer does not go through AnswerRecordByte, so it is not counted towards a set
        // answer failure.
        Answer(std::string(1, m_settings.ack), out);
        m_downloading = true;
        m_record.clear();
        // "085q03~" selects "monitor-03".
        m_target = command[3] == 'e' ? "titles" : "monitor-" + std::string(command.substr(4, 2));
    }
}

// "@V012" adds point 12 to those in alarm and "@W012" takes it out again. A report cut off before
// its third digit, or split over two calls, is not seen.
void UnitResponder::NoteSent(std::string_view bytes) {
    for (size_t at = bytes.find('@'); at != std::string_view::npos && at + 5 <= bytes.size();
         at = bytes.find('@', at + 1)) {
        const std::string_view digits = bytes.substr(at + 2, 3);
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const int point = std::stoi(std::string(digits));
        switch (bytes[at + 1]) {
        case 'V':
            m_pointsInAlarm.insert(point);
            break;
        case 'W':
            m_pointsInAlarm.erase(point);
            break;
        case 'S':
            m_pointsInTrouble.insert(point);
            break;
        case 'U':
            m_pointsInTrouble.erase(point);
            break;
        default:
            break;
        }
    }
}

std::string UnitResponder::HeldReports() const {
    std::string reports;
    char frame[8];
    // The sets are ordered, which gives the reports by number, and NoteSent lets in three digits
    // at most, so a frame always fits the buffer.
    for (const int point : m_pointsInAlarm) {
        std::snprintf(frame, sizeof frame, "@V%03d", point);
        reports += frame;
    }
    for (const int point : m_pointsInTrouble) {
        std::snprintf(frame, sizeof frame, "@S%03d", point);
        reports += frame;
    }
    return reports;
}

void UnitResponder::TakeRecordByte(char byte, UnitOutput& out) {
    const size_t at = m_record.size();
    const bool fits = at == 0 ? byte == '3' : at == 1 ? byte == 'A' : Hex(byte) >= 0;
    if (!fits) {
        // Not a record: the download is over; the bytes may be the start of a command.
        m_record += byte;
        out.records.push_back("bad-record " + mor::devices::PrintableBytes(m_record));
        const std::string bytes = std::move(m_record);
        m_record.clear();
        m_downloading = false;
        // m_downloading is already off and m_record empty. Only the last of these bytes can be
        // "~", as the ones before it passed as record characters, so at most one command is
        // completed here.
        for (char b : bytes) {
            TakeCommandByte(b, out);
        }
        return;
    }
    m_record += byte;
    AnswerRecordByte(out);
    if (m_record.size() < 8) {
        return;
    }
    // "3A", address (4), LL (2), LL + 1 data bytes, checksum: all as hexadecimal pairs.
    const size_t dataBytes = static_cast<size_t>(HexByte(m_record, 6)) + 1;
    const size_t total = 8 + 2 * dataBytes + 2;
    if (m_record.size() < total) {
        return;
    }
    int sum = 0;
    for (size_t i = 0; i < dataBytes; ++i) {
        sum += HexByte(m_record, 8 + 2 * i);
    }
    // The checksum is the low byte of the sum of the data bytes alone; address and length are not
    // in it. In the example above, 01 + 02 gives 03.
    const bool checksumOk = (sum & 0xFF) == HexByte(m_record, total - 2);
    out.records.push_back("record " + m_record + (checksumOk ? "" : " bad-checksum"));
    if (m_record == kEndRecord) {
        // The last character was answered on arrival, so the end record's 12 characters get 13
        // answers.
        AnswerRecordByte(out);
        m_downloading = false;
        out.imagesChanged = true;
    } else if (checksumOk) {
        Store(out);
    }
    m_record.clear();
}

void UnitResponder::SetAnswerFailure(AnswerFailure failure, int from) {
    m_failure = failure;
    m_failFrom = from;
    // Counting starts again here, so a failure can be set in the middle of a download.
    m_answers = 0;
}

void UnitResponder::AnswerRecordByte(UnitOutput& out) {
    ++m_answers;
    if (m_failure == AnswerFailure::None || m_answers < m_failFrom) {
        Answer(std::string(1, m_settings.ack), out);
    } else if (m_failure == AnswerFailure::Wrong) {
        Answer("x", out);
    }
}

void UnitResponder::Store(UnitOutput& out) {
    const size_t address = static_cast<size_t>(HexByte(m_record, 2) * 256 + HexByte(m_record, 4));
    const size_t count = static_cast<size_t>(HexByte(m_record, 6)) + 1;
    // One byte at 1FFF still fits; two bytes there would pass the end, and then none of the record
    // is stored.
    if (address + count > MemorySize) {
        out.records.push_back("record past the memory, not stored");
        return;
    }
    std::vector<uint8_t>& image = m_images[m_target];
    // Zero-fills a new target's image and changes nothing later, so a second download overwrites
    // only the addresses it names.
    image.resize(MemorySize, 0);
    for (size_t i = 0; i < count; ++i) {
        image[address + i] = static_cast<uint8_t>(HexByte(m_record, 8 + 2 * i));
    }
}

} // namespace mor::unit
