#pragma once
// Accelerator tables as data, like a resource script's ACCELERATORS: keys written as the
// keyboard shows them ("Ctrl+F", "Shift+Ins", "F6") and the command each sends. A frame loaded
// with LoadFrame takes the table of its resource id; the keys work while the frame's window is
// the active one.
//
//     RegisterAccelTable({.id = 128, .keys = {{"Ctrl+F", 32777}, {"Ctrl+O", ID_FILE_OPEN}}});

#include "platform/afx/AfxTypes.h"

#include <string>
#include <vector>

struct AccelItem {
    std::string key;
    UINT id = 0;
};

struct AccelTemplate {
    UINT id = 0;
    std::vector<AccelItem> keys = {};
};

void RegisterAccelTable(const AccelTemplate& table);
const AccelTemplate* FindAccelTable(UINT id);
