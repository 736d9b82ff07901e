#pragma once

#include <optional>

#include "facts/device_places.h"

namespace plovik {

/// What sysfs says of a port of an FTDI chip, beyond what every USB port shows.
struct FtdiPortFacts {
  /// Which of the chip's channels the port is, on a chip of more than one: its USB interface
  /// number (0 for channel A, 1 for B, ...). Absent on a chip of one channel.
  std::optional<unsigned> channel;
  /// How long, in milliseconds, the chip keeps a part-filled packet of received bytes before
  /// it sends it (the port device's latency_timer).
  std::optional<unsigned> latencyTimerMs;
};

/// The FTDI facts of the port at `places`, read now: empty unless the port's driver is
/// ftdi_sio (which drives every FTDI chip and no other). Never throws on a missing file.
FtdiPortFacts ReadFtdiPort(const DevicePlaces& places);

}  // namespace plovik
