#pragma once
// Words 0 and 1 of a camera site (a fixed camera or a dome): its macro number + 1 and its
// switcher camera + 2. The camera call table is built from them; "Add Macro" sets them.

#include <cstdint>
#include <span>

class CObject;

// The two words, or an empty span for a site that is no camera.
std::span<uint16_t> CameraCallWords(CObject* site);
std::span<const uint16_t> CameraCallWords(const CObject* site);
