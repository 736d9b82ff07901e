#pragma once

namespace plovik {

// The words of the port tooltips. The product and interface strings, names and numbers
// between them come from sysfs and the user databases.
inline constexpr const char* kProductInterfaceJoin = " — ";
inline constexpr const char* kFieldJoin = ", ";
inline constexpr const char* kSerialNumberLabel = "serial ";
inline constexpr const char* kDriverLabel = "driver ";
inline constexpr const char* kUsbLocationLabel = "USB ";
inline constexpr const char* kUartPortLabel = "port ";
inline constexpr const char* kUartMemoryLabel = "memory ";
inline constexpr const char* kUartIrqLabel = "irq ";
inline constexpr const char* kMiddleClickCopies = "middle-click copies ";

inline constexpr const char* kEveryPortListed = "every serial port with a driver is listed";
inline constexpr const char* kNoHardware = "no hardware answers at this port";
inline constexpr const char* kNoPermission = "no read and write permission";

}  // namespace plovik
