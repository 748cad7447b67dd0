// A stand-in libasound.so.2 for the sound-card device's tests: the few PCM calls the device
// loads, recording what reaches them. Device "busy" is in use, "missing" does not exist. The
// test reads the record through the stub_ calls of the same loaded library.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One record serves the whole process: its counts and bytes add up over all the devices a test
// program opens, and nothing here clears them. A test therefore compares against a value it read
// before the step under test.
struct Record {
    std::mutex lock;
    std::string device;
    int format = -1;
    unsigned channels = 0;
    unsigned rate = 0;
    std::vector<unsigned char> bytes;
    int opens = 0;
    int closes = 0;
    int drops = 0;
};

// Hands out the record without locking it. Callers take the lock themselves, and take it once,
// because a std::mutex must not be locked again by the thread that holds it.
Record& Rec() {
    static Record record;
    return record;
}

int g_pcm; // the one handle

} // namespace

extern "C" {

struct snd_pcm_t;

__attribute__((visibility("default"))) int snd_pcm_open(snd_pcm_t** pcm, const char* name, int,
                                                        int) {
    // The two refusing names return before anything is recorded, so a failed open leaves the
    // count, the last device name and the caller's handle as they were.
    if (std::strcmp(name, "busy") == 0) {
        return -16; // EBUSY
    }
    if (std::strcmp(name, "missing") == 0) {
        return -2; // ENOENT
    }
    std::lock_guard guard(Rec().lock);
    Rec().device = name;
    ++Rec().opens;
    *pcm = reinterpret_cast<snd_pcm_t*>(&g_pcm);
    return 0;
}

__attribute__((visibility("default"))) int
snd_pcm_set_params(snd_pcm_t*, int format, int, unsigned channels, unsigned rate, int, unsigned) {
    std::lock_guard guard(Rec().lock);
    Rec().format = format;
    Rec().channels = channels;
    Rec().rate = rate;
    return 0;
}

__attribute__((visibility("default"))) long snd_pcm_writei(snd_pcm_t*, const void* data,
                                                           unsigned long frames) {
    std::lock_guard guard(Rec().lock);
    const auto* p = static_cast<const unsigned char*>(data);
    // Two bytes a sample: 160 mono frames are 320 bytes. The channel count comes from
    // snd_pcm_set_params, and before that call it is 0, so nothing would be kept.
    const std::size_t bytes = frames * Rec().channels * 2;
    Rec().bytes.insert(Rec().bytes.end(), p, p + bytes);
    return static_cast<long>(frames);
}

__attribute__((visibility("default"))) int snd_pcm_recover(snd_pcm_t*, int, int) {
    return 0;
}

__attribute__((visibility("default"))) int snd_pcm_drop(snd_pcm_t*) {
    std::lock_guard guard(Rec().lock);
    ++Rec().drops;
    return 0;
}

__attribute__((visibility("default"))) int snd_pcm_prepare(snd_pcm_t*) {
    return 0;
}

__attribute__((visibility("default"))) int snd_pcm_close(snd_pcm_t*) {
    std::lock_guard guard(Rec().lock);
    ++Rec().closes;
    return 0;
}

__attribute__((visibility("default"))) const char* snd_strerror(int error) {
    // Tells only the codes snd_pcm_open gives apart: -16 reads as busy and any other number as
    // missing.
    return error == -16 ? "Device or resource busy" : "No such file or directory";
}

// What the test reads.
__attribute__((visibility("default"))) void stub_asound_state(char* device, std::size_t deviceSize,
                                                              int* format, unsigned* channels,
                                                              unsigned* rate, int* opens,
                                                              int* closes, int* drops) {
    std::lock_guard guard(Rec().lock);
    std::snprintf(device, deviceSize, "%s", Rec().device.c_str());
    *format = Rec().format;
    *channels = Rec().channels;
    *rate = Rec().rate;
    *opens = Rec().opens;
    *closes = Rec().closes;
    *drops = Rec().drops;
}

__attribute__((visibility("default"))) std::size_t stub_asound_bytes(unsigned char* out,
                                                                     std::size_t size) {
    std::lock_guard guard(Rec().lock);
    // Copies at most what the caller has room for but returns the full length. A first call with a
    // size of 0 thus asks for the length, and the check on n keeps its null pointer away from
    // memcpy.
    const std::size_t n = std::min(size, Rec().bytes.size());
    if (n > 0) {
        std::memcpy(out, Rec().bytes.data(), n);
    }
    return Rec().bytes.size();
}

} // extern "C"
