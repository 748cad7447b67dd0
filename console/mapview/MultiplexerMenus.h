#pragma once
// The main menu's "Mult" pop-up: one sub-menu of multiplexer keys per model, in the order of the
// multiplexer types (a multiplexer keeps its model's position in `m_Word4`). The map view shows
// the sub-menu of a clicked multiplexer's model; its commands are the view's multiplexer keys.

#include "platform/afx/MenuTemplate.h"

MenuItemTemplate MultiplexerMenu();
