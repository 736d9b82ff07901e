/*
 * Looks up nothing yet: every USB id pair gets empty names.
 */
#include "ports/usb_id_names.h"

namespace plovik {

UsbIdNames LookUpUsbNames(const std::string&, const std::string&) { return {}; }

}  // namespace plovik
