#pragma once
// The string table entries of the recorder windows and grids: the recorder grid's headings
// (160-163), the camera grid's (190-193) and the recorder-link window's tool tips (240-257).

#include "platform/afx/AfxTypes.h"

inline constexpr UINT kRecorderHeadingText = 160;
inline constexpr UINT kCameraHeadingText = 190;
inline constexpr UINT kRecorderButtonTipText = 240;

// Registers them once.
void RegisterRecorderTexts();
