#pragma once
// The fixed run of words (`m_Words`) that a site record keeps after its other fields, read
// and written by index; each class's dialogs give the words their meaning. An index outside
// the run is a fault of the caller: it is reported, reads 0 and writes nothing.

#include "platform/base/Check.h"

#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N>
class SiteWords {
public:
    uint16_t GetWord(int index) const {
        MOR_CHECK(index >= 0 && static_cast<size_t>(index) < N, return 0);
        return m_Words[static_cast<size_t>(index)];
    }
    void SetWord(uint16_t word, int index) {
        MOR_CHECK(index >= 0 && static_cast<size_t>(index) < N, return );
        m_Words[static_cast<size_t>(index)] = word;
    }

    std::array<uint16_t, N> m_Words{};

protected:
    // A part of a site object, never deleted on its own.
    ~SiteWords() = default;
};
