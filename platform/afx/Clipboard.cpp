/*
 * Keeps one clipboard state for the whole program: an open flag, a bitmap and a text. Emptying and
 * setting work only between OpenClipboard and CloseClipboard, while the getters may be called at
 * any time. What is set is kept here and also handed to the desktop's clipboard, but the getters
 * read only the copy kept here.
 */
#include "platform/afx/Clipboard.h"

#include "platform/afx/GdiObjects.h"
#include "platform/afx/qt/AfxQt.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

struct ClipboardState {
    bool open = false;
    std::unique_ptr<CBitmap> bitmap;
    std::string text;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

} // namespace

BOOL OpenClipboard(CWnd*) {
    ClipboardState& state = State();
    if (state.open) {
        return FALSE;
    }
    state.open = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& state = State();
    if (!state.open) {
        return FALSE;
    }
    state.bitmap.reset();
    state.text.clear();
    return TRUE;
}

BOOL SetClipboardData(UINT format, std::unique_ptr<CBitmap> bitmap) {
    ClipboardState& state = State();
    // The bitmap was passed by value, so a refused one is destroyed on return and the caller does
    // not get it back.
    if (!state.open || format != CF_BITMAP || !bitmap || !bitmap->GetSafeHandle()) {
        return FALSE;
    }
    const mor::afx::BitmapData& data = *bitmap->Data();
    if (QGuiApplication::instance()) {
        // A flipped bitmap is mirrored top to bottom for the desktop; otherwise a deep copy keeps
        // the two from sharing pixels.
        QGuiApplication::clipboard()->setImage(data.flipped ? data.image.mirrored(false, true)
                                                            : data.image.copy());
    }
    state.bitmap = std::move(bitmap);
    return TRUE;
}

BOOL CloseClipboard() {
    ClipboardState& state = State();
    if (!state.open) {
        return FALSE;
    }
    state.open = false;
    return TRUE;
}

const CBitmap* GetClipboardBitmap() {
    return State().bitmap.get();
}

BOOL SetClipboardText(const std::string& text) {
    ClipboardState& state = State();
    if (!state.open) {
        return FALSE;
    }
    if (QGuiApplication::instance()) {
        QGuiApplication::clipboard()->setText(mor::afx::ToQt(text));
    }
    state.text = text;
    return TRUE;
}

std::string GetClipboardText() {
    return State().text;
}
