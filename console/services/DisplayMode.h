#pragma once

// The console's display modes (m_nVideoMode).
namespace DisplayMode {
// The map window alone.
inline constexpr int Map = 0;
// Full-screen video or a still over the map area.
inline constexpr int FullVideo = 1;
// Live video in a third of the screen, over the map.
inline constexpr int ThirdVideo = 2;
} // namespace DisplayMode
