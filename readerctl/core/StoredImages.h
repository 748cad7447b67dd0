#pragma once
// The images of the open mobile unit's recording as the image log's handlers use them: one
// drawn on the display surface by its record ID, and the recording opened again and listed
// anew. Playback implements it; the image log's handlers are the browsing part's.

#include <cstdint>

namespace mor::readerctl {

class StoredImages {
public:
    enum class Shown {
        Drawn,
        // Nothing drawn: play runs, nothing is open, or the camera has no cell.
        NotDrawn,
        // The record could not be read or its picture decoded.
        Unreadable,
    };

    virtual ~StoredImages() = default;

    // The display surface cleared, the screens laid out again, and the record's picture drawn
    // in its camera's cell; nothing told.
    virtual Shown ShowStoredImage(int32_t recId) = 0;
    // The same as a click in the image log: a record that cannot be read is told (6355, and
    // GenericCommand 11 to the container).
    virtual void PlayImage(int32_t recId) = 0;
    // The recording the image log lists closed, opened again and listed anew in the same
    // window, and play started on it: 0, or 1 after the message (the recording then stays
    // closed).
    virtual int16_t ReopenRqDatabase(uint8_t& videoFormat) = 0;
};

} // namespace mor::readerctl
