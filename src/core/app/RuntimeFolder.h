#pragma once

#include <string>

namespace qx
{

// The per-user runtime folder the desktop libraries keep their sockets in (XDG_RUNTIME_DIR).
// A session started without one (su, sudo, a bare SSH login) gets a private folder of its own:
// <TMPDIR or /tmp>/qx40917-runtime-<uid>, made with mode 0700. The folder is used only when it is
// a real folder (no link) owned by the user; one that other users could read or write is made
// private first. The folder already named by XDG_RUNTIME_DIR is left alone.
// Returns the folder XDG_RUNTIME_DIR names afterwards (empty when none could be had: the
// libraries then take their own fallback and say so).
std::string ensureRuntimeFolder();

} // namespace qx
