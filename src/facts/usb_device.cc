/*
 * Fills the fact structs from one sysfs directory, reading only the attributes the UsbRead level
 * asks for. Members it does not read stay nullopt, so callers must request kAll before relying on
 * names, serial numbers or bus numbers.
 */
#include "facts/usb_device.h"

#include "facts/sysfs_attributes.h"
#include "os/paths.h"

namespace plovik {

UsbDeviceFacts ReadUsbDevice(const std::string& dir, UsbRead read) {
  UsbDeviceFacts device;
  // kSerial reads the serial number alone, so both IDs stay absent.
  if (read == UsbRead::kSerial) {
    device.serial = ReadAttribute(dir + "/serial");
    return device;
  }
  device.vendorId = ReadUsbId(dir + "/idVendor");
  device.productId = ReadUsbId(dir + "/idProduct");
  // kKind stops after the two IDs, which are all a bus-wide scan needs.
  if (read == UsbRead::kKind) return device;
  device.product = ReadAttribute(dir + "/product");
  device.manufacturer = ReadAttribute(dir + "/manufacturer");
  device.serial = ReadAttribute(dir + "/serial");
  device.busnum = ReadDecimalAttribute(dir + "/busnum");
  device.devnum = ReadDecimalAttribute(dir + "/devnum");
  return device;
}

UsbInterfaceFacts ReadUsbInterface(const std::string& dir, UsbRead read) {
  UsbInterfaceFacts interface;
  interface.location = BaseName(dir);
  interface.klass = ReadHexByte(dir + "/bInterfaceClass");
  interface.subclass = ReadHexByte(dir + "/bInterfaceSubClass");
  interface.driver = LinkTargetName(dir + "/driver");
  // location, class, subclass and driver are filled at every level; number and description only
  // with kAll.
  if (read == UsbRead::kKind) return interface;
  interface.number = ReadHexByte(dir + "/bInterfaceNumber");
  interface.description = ReadAttribute(dir + "/interface");
  return interface;
}

}  // namespace plovik
