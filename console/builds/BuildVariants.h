#pragma once
// The role and capture objects of the seven programs. Each program takes the source of its
// role and of its back-end and hands the objects to its application object.

#include "console/app/BuildVariant.h"

#include <memory>

// RoleStandalone.cpp, RoleSlave.cpp, RoleMaster.cpp.
std::unique_ptr<RoleVariant> MakeStandaloneRole();
std::unique_ptr<RoleVariant> MakeSlaveRole();
std::unique_ptr<RoleVariant> MakeMasterRole();

// CaptureFlashPoint3D.cpp, CaptureFlashPoint128.cpp, CaptureDirectShow.cpp, CaptureNone.cpp.
std::unique_ptr<CaptureVariant> MakeFlashPoint3DCapture();
std::unique_ptr<CaptureVariant> MakeFlashPoint128Capture();
std::unique_ptr<CaptureVariant> MakeDirectShowCapture();
std::unique_ptr<CaptureVariant> MakeNoCapture();
