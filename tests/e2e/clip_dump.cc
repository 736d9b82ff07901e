// Writes the program's two chimes as raw signed 16-bit little-endian samples, so the sound
// tests can compare what the audio device received with what the program holds.
#include <cstdio>
#include <string>

#include "sound/sound_clips.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: clip_dump DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const auto& [name, clip] : {std::pair{"arrival.raw", &plovik::ArrivalClip},
                                   std::pair{"departure.raw", &plovik::DepartureClip}}) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr) return 1;
    bool ok = std::fwrite(clip->data(), sizeof(int16_t), clip->size(), f) == clip->size();
    if (std::fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
