#pragma once
// The pictures of the frame's bars: the site-type tool bar's bitmap of each site type, the
// monitor tool bar's bitmap, and the placement cursors of the icon buttons.

void RegisterFrameResources();
