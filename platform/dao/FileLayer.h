#pragma once
// SQLite's file calls go through platform/win's system-call table, so a test's fault plan
// fails SQLite's writes and syncs like the layer's own calls. The unix layer's system-call
// entries are repointed once, and a thin file layer named by FileLayerName() over it does the
// syncs through the table.

namespace dao::detail {

// Installs the seam at the first call (before any connection) and names the file layer that
// the layer's opens use.
const char* FileLayerName();

} // namespace dao::detail
