#pragma once

namespace plovik {

// The tooltip line of a port that ModemManager uses; what it uses it for follows in
// parentheses when ModemManager says.
inline constexpr const char* kUsedByModemManager = "used by ModemManager as a modem port";
inline constexpr const char* kModemPortAt = "AT";
inline constexpr const char* kModemPortQcdm = "QCDM";
inline constexpr const char* kModemPortGps = "GPS";
inline constexpr const char* kModemPortQmi = "QMI";
inline constexpr const char* kModemPortMbim = "MBIM";
inline constexpr const char* kModemPortNet = "network";
inline constexpr const char* kModemPortAudio = "audio";
inline constexpr const char* kModemPortXmmRpc = "XMM RPC";
inline constexpr const char* kModemPrimaryPort = "primary";
inline constexpr const char* kModemDetailsOpen = " (";
inline constexpr const char* kModemDetailsJoin = ", ";
inline constexpr const char* kModemDetailsClose = ")";

}  // namespace plovik
