#pragma once

namespace plovik {

/// Starts following which ports ModemManager's modems use, into `ModemPorts()`, and
/// returns at once. Connecting to the system bus, finding the owner of ModemManager's name
/// and every answer come later, each as a callback on the main loop of the calling thread
/// (the GUI thread); nothing ever waits for them. While the name has an owner the table
/// holds what it last said, kept current from its signals; without a system bus, without
/// an owner or without an answer the table stays empty, and nothing is reported. A second
/// call does nothing.
void StartModemWatch();

}  // namespace plovik
