#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/scoped_temp_dir.h"

namespace plovik::testing {

/// An ALSA configuration of our own in a fresh directory, made the process's whole ALSA
/// configuration through ALSA_CONFIG_PATH for as long as the object lives. ALSA looks at
/// that variable, and at the files it names, on every open, and reads the configuration
/// again when they changed, so each test can bring its own.
class AlsaTestConfig {
 public:
  /// `pcmDefault` is the body of `pcm.!default { ... }`; "@OUT@" in it stands for the
  /// path of `Output()`.
  explicit AlsaTestConfig(const std::string& pcmDefault) {
    std::string body = pcmDefault;
    for (std::size_t at; (at = body.find("@OUT@")) != std::string::npos;) {
      body.replace(at, 5, Output().string());
    }
    std::ofstream(config()) << "pcm.!default {\n  " << body << "\n}\n";
    setenv("ALSA_CONFIG_PATH", config().c_str(), 1);
  }
  AlsaTestConfig(const AlsaTestConfig&) = delete;
  AlsaTestConfig& operator=(const AlsaTestConfig&) = delete;
  ~AlsaTestConfig() { unsetenv("ALSA_CONFIG_PATH"); }

  /// A "default" device that writes every sample played to `Output()` and plays it on the
  /// null device. With `truncate false` each stream after the first goes to a new file
  /// named `Output()` + ".0001", ".0002", ….
  static std::string FileDevice(bool truncate = true) {
    return std::string("type file\n  slave.pcm { type null }\n  file \"@OUT@\"\n") +
           "  format \"raw\"\n  truncate " + (truncate ? "true" : "false");
  }

  const std::filesystem::path& Dir() const { return dir_.path(); }
  std::filesystem::path Output() const { return dir_.path() / "out.raw"; }

  /// All files the file device has written, oldest first.
  std::vector<std::filesystem::path> Streams() const {
    std::vector<std::filesystem::path> out;
    if (std::filesystem::exists(Output())) out.push_back(Output());
    for (int n = 1;; ++n) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".%04d", n);
      std::filesystem::path p = Output().string() + suffix;
      if (!std::filesystem::exists(p)) break;
      out.push_back(p);
    }
    return out;
  }

 private:
  std::filesystem::path config() const { return dir_.path() / "asound.conf"; }

  ScopedTempDir dir_;
};

/// The 16-bit samples in a raw file (empty when it does not exist).
inline std::vector<int16_t> ReadSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    auto lo = static_cast<unsigned char>(bytes[2 * i]);
    auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }
  return samples;
}

}  // namespace plovik::testing
