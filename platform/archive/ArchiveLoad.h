#pragma once
// The Result-returning entry points around CArchive: an archive error never leaves them as an
// exception.

#include "platform/archive/Archive.h"
#include "platform/base/Result.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// Runs `body` over a loading archive. On any CArchiveException (or std::bad_alloc) it calls
// ForgetOwnedObjects on every object the load created, deletes each of them once, and returns
// the error text ("... at offset N: expected ..."). Any other exception is a fault of the body
// (an index out of range, say), not damage in the bytes: the objects go the same way and the
// exception goes on to the caller. On success the objects belong to whoever the body gave them
// to. On failure, whatever the body filled still points at the deleted objects: fill fresh
// collections and hand them over only when the load succeeded.
// Bytes after what the body reads are not an error: a data file rewritten shorter in place may
// still carry the tail of an older one.
mor::Result<void> LoadArchive(std::span<const std::byte> bytes,
                              const std::function<void(CArchive&)>& body);

// Runs `body` over a storing archive and returns the bytes it wrote, or the error text.
mor::Result<std::vector<std::byte>> StoreArchive(const std::function<void(CArchive&)>& body);
