#pragma once

#include <cstdint>

#include "ports/port_paths.h"

namespace plovik {

// Scrolling and the context-menu commands. Each changes only `TopIndex` or `PortList` and asks for
// a redraw with `RefreshPending`; the next render brings `TopIndex` back into range.

/// Page Up/Down move `TopIndex` by four, Up/Down by one, Home to 0, End to `kScrollToEnd`;
/// each of these six sets `RefreshPending`. Every other key, modifiers and the left and right
/// arrows included, changes nothing. `key` is a virtual-key code (VK_PRIOR ...).
void HandleKeyDown(uint16_t key);

/// One step per event whatever the size of `wheelDelta`: below 0 (towards the user) one entry
/// further down the list, above 0 one entry up, then `RefreshPending`. A delta of 0 does
/// nothing and asks for no redraw.
void HandleMouseWheel(int32_t wheelDelta);

/// "clear list": empties `PortList` and sets `RefreshPending`, leaving `TopIndex` for the
/// render to settle. Does nothing while `PortList` does not exist.
void HandleClearList();

/// "scan ports": asks for the end of the list, rebuilds `PortList` (`RebuildPortList`) from the TTY
/// class directory under `roots` in natural order, and sets `RefreshPending`. Does nothing while
/// `PortList` does not exist.
void HandleScanPorts(const PortRoots& roots = PortRoots{});

}  // namespace plovik
