/*
 * Packs colours as 0xRRGGBB and splits one into red, green and blue fractions from 0 to 1.
 */
#pragma once

#include <cstdint>

namespace plovik {

/// A colour as 0xRRGGBB.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clAqua = 0x00FFFF;

// Shift, mask one byte, scale: GreenOf(clAqua) takes 0xFF and gives 0xFF/255.0 = 1.0.
inline double RedOf(TColor c) { return ((c >> 16) & 0xFF) / 255.0; }
inline double GreenOf(TColor c) { return ((c >> 8) & 0xFF) / 255.0; }
inline double BlueOf(TColor c) { return (c & 0xFF) / 255.0; }

}  // namespace plovik
