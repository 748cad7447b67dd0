#pragma once
// How containers find Vidmora: served in this process, or named in the registry store as a
// class of the library "Trevicon.dll".

#include "platform/base/Result.h"
#include "platform/com/ClassFactory.h"

namespace mor::readerctl {

std::shared_ptr<com::IClassFactory> VidmoraFactory();
// Serves the class (and its ProgID) in this process.
void RegisterVidmoraInProcess();
void RevokeVidmoraInProcess();
// Writes the class, its ProgID and its library into the registry store, as the library's setup
// does.
Result<void> RegisterTreviconServer();

} // namespace mor::readerctl
