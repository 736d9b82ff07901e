#include "facts/usb_device.h"

#include "facts/sysfs_attributes.h"
#include "os/paths.h"

namespace plovik {

UsbDeviceFacts ReadUsbDevice(const std::string& dir) {
  UsbDeviceFacts device;
  device.vendorId = ReadUsbId(dir + "/idVendor");
  device.productId = ReadUsbId(dir + "/idProduct");
  device.product = ReadAttribute(dir + "/product");
  device.manufacturer = ReadAttribute(dir + "/manufacturer");
  device.serial = ReadAttribute(dir + "/serial");
  device.busnum = ReadDecimalAttribute(dir + "/busnum");
  device.devnum = ReadDecimalAttribute(dir + "/devnum");
  return device;
}

UsbInterfaceFacts ReadUsbInterface(const std::string& dir) {
  UsbInterfaceFacts interface;
  interface.location = BaseName(dir);
  interface.number = ReadHexByte(dir + "/bInterfaceNumber");
  interface.klass = ReadHexByte(dir + "/bInterfaceClass");
  interface.subclass = ReadHexByte(dir + "/bInterfaceSubClass");
  interface.description = ReadAttribute(dir + "/interface");
  interface.driver = LinkTargetName(dir + "/driver");
  return interface;
}

}  // namespace plovik
