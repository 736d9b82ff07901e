#pragma once

#include <string>

namespace plovik {

/// True for a USB product or manufacturer string that names nobody: the words cheap adapters
/// carry in place of a name ("USB Serial", "USB2.0-Serial", "USB-Serial Controller", ...),
/// compared ignoring ASCII letter case and blanks at either end. A string that names a chip
/// or a maker ("FT232R USB UART", "wch.cn") is not generic.
bool IsGenericUsbString(const std::string& text);

}  // namespace plovik
