#pragma once

#include <cstdint>

namespace plovik {

// Virtual-key codes handed to key handlers, whatever the windowing system calls the key.
inline constexpr uint16_t VK_PRIOR = 33;
inline constexpr uint16_t VK_NEXT = 34;
inline constexpr uint16_t VK_END = 35;
inline constexpr uint16_t VK_HOME = 36;
inline constexpr uint16_t VK_LEFT = 37;
inline constexpr uint16_t VK_UP = 38;
inline constexpr uint16_t VK_RIGHT = 39;
inline constexpr uint16_t VK_DOWN = 40;

/// The virtual-key code of a GDK key value; 0 for keys without one.
uint16_t VirtualKeyOf(unsigned int keyval);

}  // namespace plovik
