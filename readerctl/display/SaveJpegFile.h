#pragma once
// JPEG stills of a DIB section (24-bit, bottom row first, rows padded to whole words).

#include <cstdint>
#include <string>

namespace mor::readerctl {

class cDIBSection;

// Writes the section's upright picture to the file (a Windows path) at a quality of 1 (lowest)
// to 100 (highest), beside it first and then over it, so a failed save leaves an older file
// whole. On failure it warns "Failed to save to JPG" and is false.
bool SaveJpegFile(const cDIBSection& section, const std::string& fileName, int32_t quality);

} // namespace mor::readerctl
