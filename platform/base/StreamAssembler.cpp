/*
 * Cuts arriving bytes into frames by the length each header tells. Feed first drops what a skipped
 * frame still owes, then hands on whole frames straight from the arrival, and copies only the
 * remainder into m_pending, where a second loop finishes frames and resynchronises. m_consumed is
 * the stream offset of m_pending[0] and m_start the place reached in it, so their sum is the
 * offset of the next frame. Feed brings m_start back to 0 before it returns.
 */
#include "platform/base/StreamAssembler.h"

#include <algorithm>
#include <cstring>

namespace mor {

StreamAssembler::StreamAssembler(Options options, FrameLength frameLength)
    : m_options(std::move(options)), m_frameLength(std::move(frameLength)) {}

bool StreamAssembler::Feed(std::span<const std::byte> bytes, const FrameSink& onFrame) {
    if (m_failed) {
        return false;
    }
    if (m_skipRemaining > 0) {
        const size_t dropped = size_t(std::min<uint64_t>(m_skipRemaining, bytes.size()));
        bytes = bytes.subspan(dropped);
        m_skipRemaining -= dropped;
        m_consumed += dropped;
    }
    const size_t headerBytes = m_options.headerBytes;
    // With nothing held, the frames lying whole in the arrival are handed on from it: only
    // what is left of it is copied.
    while (!m_failed && m_pending.empty() && m_openLength == 0 && !m_resyncing &&
           !m_skipWhenKnown && bytes.size() >= std::max<size_t>(headerBytes, 1)) {
        auto length = CheckedLength(bytes.first(headerBytes), m_consumed);
        if (!length) {
            // BadHeader works on m_pending, so the rest of the arrival moves there first; emptying
            // bytes keeps the insert below from adding it twice.
            m_pending.assign(bytes.begin(), bytes.end());
            bytes = {};
            BadHeader(length.error().message);
            break;
        }
        if (bytes.size() < length.value()) {
            m_openLength = length.value();
            m_pending.reserve(length.value());
            break;
        }
        onFrame(bytes.first(length.value()), m_consumed);
        m_consumed += length.value();
        bytes = bytes.subspan(length.value());
    }
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());

    while (!m_failed && m_pending.size() > m_start) {
        const size_t available = m_pending.size() - m_start;
        size_t length = m_openLength;
        if (length == 0 && m_resyncing && !SyncAt(m_start)) {
            // Still looking for the sync bytes after a bad header: no new error. Each byte is
            // looked at as it comes, so what is skipped never depends on how the bytes came.
            SkipToNextSync();
            continue;
        }
        // Waits for the whole header, and for at least one byte when headerBytes is 0.
        if (available < std::max<size_t>(headerBytes, 1)) {
            break;
        }
        const uint64_t offset = m_consumed + m_start;
        if (length == 0) {
            auto told = CheckedLength(std::span(m_pending).subspan(m_start, headerBytes), offset);
            if (!told) {
                BadHeader(told.error().message);
                continue;
            }
            length = told.value();
            m_resyncing = false;
        }
        // SkipOpenFrame was called before the length was known. With 12 bytes held of a 100-byte
        // frame, 12 go now and 88 are left for the next calls of Feed.
        if (m_skipWhenKnown) {
            m_skipWhenKnown = false;
            const size_t dropped = std::min(length, available);
            m_skipRemaining = length - dropped;
            m_start += dropped;
            m_openLength = 0;
            continue;
        }
        if (available < length) {
            // Kept so that the next Feed does not ask the callback about the same header again.
            m_openLength = length;
            // The rest of a big frame comes without moving what came before.
            m_pending.reserve(m_start + length);
            break;
        }
        // Cleared before the call, so the sink sees no open frame. The span points into m_pending,
        // which is erased from below: a sink must copy what it wants to keep.
        m_openLength = 0;
        onFrame(std::span<const std::byte>(m_pending).subspan(m_start, length), offset);
        m_start += length;
    }
    if (m_failed) {
        return false;
    }
    // Erased once for each call, not for each frame, so the bytes left over move only once.
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_start));
    m_consumed += m_start;
    m_start = 0;
    return true;
}

Result<size_t> StreamAssembler::CheckedLength(std::span<const std::byte> header,
                                              uint64_t offset) const {
    auto told = m_frameLength(header, offset);
    if (!told) {
        return told;
    }
    const size_t length = told.value();
    // A length of 0 would leave m_start where it is and the loop in Feed would never end.
    if (length < m_options.headerBytes || length == 0) {
        return MakeError("length " + std::to_string(length) +
                         " is shorter than its header at offset " + std::to_string(offset));
    }
    if (length > m_options.maxFrameBytes) {
        return MakeError("length " + std::to_string(length) + " over the limit of " +
                         std::to_string(m_options.maxFrameBytes) + " at offset " +
                         std::to_string(offset));
    }
    return length;
}

void StreamAssembler::SkipOpenFrame() {
    if (m_failed || m_pending.size() == m_start) {
        return;
    }
    if (m_openLength == 0) {
        // The header is not complete: its length tells the rest once it is.
        m_skipWhenKnown = true;
        return;
    }
    const size_t available = m_pending.size() - m_start;
    // An open frame is always longer than what is held, so this stays above 0: 40 bytes held of
    // 100 leave 60 to drop.
    m_skipRemaining = m_openLength - available;
    m_openLength = 0;
    m_consumed += m_pending.size();
    m_pending.clear();
    m_start = 0;
}

std::span<const std::byte> StreamAssembler::OpenFrameHeld() const {
    if (OpenFrameLength() == 0) {
        return {};
    }
    return std::span<const std::byte>(m_pending).subspan(m_start);
}

void StreamAssembler::HandOverOpenFrame() {
    if (m_failed || OpenFrameLength() == 0) {
        return;
    }
    // Counts the whole frame, with the bytes the caller reads itself: after a 100-byte frame at
    // offset 500 the next one is told at 600.
    m_consumed += m_start + m_openLength;
    m_openLength = 0;
    m_pending.clear();
    m_start = 0;
}

void StreamAssembler::BadHeader(std::string why) {
    m_error = std::move(why);
    m_openLength = 0;
    m_skipWhenKnown = false;
    // Any policy but SkipToSync stops the stream, None too.
    if (m_options.onBadHeader != BadHeaderPolicy::SkipToSync) {
        m_failed = true;
        m_consumed += m_pending.size();
        m_pending.clear();
        m_start = 0;
        return;
    }
    m_resyncing = true;
    SkipToNextSync();
}

void StreamAssembler::SkipToNextSync() {
    // Starts one byte on, so the bad header is not found again and each call drops at least one
    // byte.
    const size_t next = NextSync(m_start + 1);
    m_skipped += next - m_start;
    m_start = next;
}

bool StreamAssembler::SyncAt(size_t at) const {
    const std::vector<std::byte>& sync = m_options.sync;
    // Near the end of the buffer only the bytes present are compared, so a sync mark split between
    // two arrivals is kept. `at` must not lie past the end, or the subtraction wraps.
    const size_t compared = std::min(sync.size(), m_pending.size() - at);
    return std::memcmp(m_pending.data() + at, sync.data(), compared) == 0;
}

size_t StreamAssembler::NextSync(size_t from) const {
    const std::vector<std::byte>& sync = m_options.sync;
    // Without sync bytes every position counts as a start, so the next byte is tried as a header.
    if (sync.empty()) {
        return std::min(from, m_pending.size());
    }
    // The first place the sync bytes start, or where a part of them ends the buffer.
    for (size_t at = from; at < m_pending.size(); ++at) {
        if (SyncAt(at)) {
            return at;
        }
    }
    // Nothing found: the caller drops the whole buffer.
    return m_pending.size();
}

} // namespace mor
