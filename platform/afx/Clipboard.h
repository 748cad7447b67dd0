#pragma once
// The clipboard, as the reader control uses it: open, empty, put a bitmap (CF_BITMAP) that the
// clipboard then owns, close. The bitmap also goes to the desktop's clipboard as a picture.

#include "platform/afx/AfxTypes.h"

#include <memory>
#include <string>

class CBitmap;
class CWnd;

constexpr UINT CF_BITMAP = 2;

// Fails while another caller holds the clipboard open.
BOOL OpenClipboard(CWnd* owner);
BOOL EmptyClipboard();
// Only CF_BITMAP is taken, and only while the clipboard is open; on success the clipboard owns
// the bitmap.
BOOL SetClipboardData(UINT format, std::unique_ptr<CBitmap> bitmap);
BOOL CloseClipboard();
// The bitmap on the clipboard, or null.
const CBitmap* GetClipboardBitmap();

constexpr UINT CF_TEXT = 1;
// Plain text (CF_TEXT), only while the clipboard is open; the desktop's clipboard gets it too.
BOOL SetClipboardText(const std::string& text);
// The text on the clipboard, empty when it holds none.
std::string GetClipboardText();
