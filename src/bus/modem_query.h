#pragma once

#include "bus/modem_ports.h"

namespace plovik {

/// Which ports ModemManager's modems use, asked now and waited for: for a program without
/// a main loop, such as the terminal report. Connects to the system bus, asks whether
/// ModemManager's name has an owner and, only then, asks its object manager once for its
/// objects (never starting ModemManager); the connection and each answer are waited for at
/// most kModemQueryTimeoutMs. Without a system bus, without an owner, on an error or past
/// the time the table is empty, and nothing is reported.
ModemPortTable QueryModemPorts();

}  // namespace plovik
