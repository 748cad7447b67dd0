#pragma once
// The picture of a map: chosen with the open-file dialog from the graphics folder, and kept
// as its file name alone, in lower case. A file outside the folder is refused with the
// system's warning. The folder is compared as a path (platform/win finds it whatever the case
// it is stored in), never by searching one text in another.

#include <string>

class CWnd;

// What a choice of picture came to.
enum class PictureChoice { None = 0, Cancelled, Refused, Chosen };

struct MapPictureResult {
    PictureChoice choice = PictureChoice::None;
    std::string fileName; // lower case, without folder; set when chosen
};

// The filter of the map dialogs; the setup dialog also offers device-independent bitmaps.
inline constexpr const char* kMapPicturePatterns =
    "*.bmp;*.gif;*.tga;*.pcx;*.wmf;*.cal;*.eps;*.img;*.cut;*.ico;*.iff;*.ica;*.jpg;*.dcx;*.lv;"
    "*.mac;*.msp;*.psd;*.pcd;*.pct;*.xpm;*.ras;*.tif;*.wpg;*.xbm";
inline constexpr const char* kMapPictureExtraPattern = ";*.dib";

inline constexpr const char* kOutsideGraphicsWarning =
    "WARNING: All maps must be located in the \"\\graphics\" subdirectory.";

// Whether the file at `path` (a Windows or native path) lies in `graphicsFolder` (a Windows
// path such as "c:\korvan32\graphics\") or a folder below it.
bool IsInGraphicsFolder(const std::string& graphicsFolder, const std::string& path);

// The texts of a picture choice: the filter's name, and the warning that refuses a file from
// outside the graphics folder.
struct PictureDialogTexts {
    const char* filterName = "Map Files";
    const char* outsideWarning = kOutsideGraphicsWarning;
};

// Runs the file dialog titled "Select File" in the graphics folder; a file outside it is
// refused with the warning.
MapPictureResult ChooseMapPicture(const std::string& graphicsFolder, const std::string& patterns,
                                  CWnd* parent, const PictureDialogTexts& texts = {});
