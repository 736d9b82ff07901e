#pragma once

#include <cstddef>

namespace plovik {

/// The bytes of one PNG file built into the program.
struct PngImage {
  const unsigned char* data;
  std::size_t size;
};

}  // namespace plovik
