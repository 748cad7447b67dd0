#pragma once
// The one table of every site class. Naming a class here links its code, and so its run-time
// class record, into every program that reads data files: the data-file layout refers to this
// table, and the archive reader creates site objects by the class names it finds in the bytes.
// A new site class goes into this table; the class-table test finds one left out.

#include "platform/archive/Object.h"

#include <span>

std::span<const CRuntimeClass* const> SiteClasses();
