/*
 * Names a USB device from its own product and manufacturer strings, falling back to the hardware
 * database where a string is missing or generic. Database() calls the lookup at most once per
 * object and caches the answer in names_. ProductName and MakerName check NeedsDatabase first, so
 * a device whose strings are present and not generic never triggers the lookup. IDs are formatted
 * separately, as lowercase four-digit hex pairs.
 */
#include "words/usb_device_names.h"

#include <cstdio>
#include <utility>

#include "facts/usb_names.h"
#include "words/port_texts.h"

namespace plovik {
namespace {

// True when the string is absent or IsGenericUsbString flags it; either way the database is asked.
bool NeedsDatabase(const std::optional<std::string>& text) {
  return !text || IsGenericUsbString(*text);
}

}  // namespace

std::optional<std::string> UsbIdsText(std::optional<uint16_t> vendorId,
                                      std::optional<uint16_t> productId) {
  if (!vendorId || !productId) return std::nullopt;
  // "ffff:ffff" plus its terminator is 10 bytes, exactly two %04x fields and a colon: vendor
  // 0x1a86 and product 0x7523 give "1a86:7523".
  char text[sizeof "ffff:ffff"];
  std::snprintf(text, sizeof text, "%04x:%04x", unsigned{*vendorId}, unsigned{*productId});
  return std::string(text);
}

UsbDeviceNames::UsbDeviceNames(std::optional<std::string> product,
                               std::optional<std::string> manufacturer,
                               std::optional<uint16_t> vendorId, std::optional<uint16_t> productId,
                               HardwareNameLookup lookup)
    : product_(std::move(product)),
      manufacturer_(std::move(manufacturer)),
      vendorId_(vendorId),
      productId_(productId),
      lookup_(lookup) {}

UsbDeviceNames::UsbDeviceNames(const UsbDeviceFacts& device, HardwareNameLookup lookup)
    : UsbDeviceNames(device.product, device.manufacturer, device.vendorId, device.productId,
                     lookup) {}

std::optional<std::string> UsbDeviceNames::ProductName() {
  if (!NeedsDatabase(product_)) return product_;
  // With no model this returns nullopt even when a generic product string exists;
  // ProductNameOrString brings that string back.
  if (const auto& model = Database().model) return *model + kFromHardwareDatabase;
  return std::nullopt;
}

std::optional<std::string> UsbDeviceNames::ProductNameOrString() {
  std::optional<std::string> name = ProductName();
  return name ? name : product_;
}

std::optional<std::string> UsbDeviceNames::MakerName() {
  if (!NeedsDatabase(manufacturer_)) return manufacturer_;
  if (const auto& vendor = Database().vendor) return *vendor + kFromHardwareDatabase;
  // Unlike ProductName, this falls back to the device's own manufacturer string when the database
  // has no vendor.
  return manufacturer_;
}

std::string UsbDeviceNames::ProductAndIds() {
  std::string text = ProductNameOrString().value_or("");
  if (const std::optional<std::string> ids = IdsText()) {
    // The separator goes in only when both parts are present, giving "USB Serial, 1a86:7523", or
    // just "1a86:7523" when there is no name.
    if (!text.empty()) text += kFieldJoin;
    text += *ids;
  }
  return text;
}

const HardwareNames& UsbDeviceNames::Database() {
  if (!names_) {
    // Without both IDs the lookup is skipped and an empty HardwareNames is cached, so later calls
    // skip it too.
    names_ = vendorId_ && productId_ ? lookup_(*vendorId_, *productId_) : HardwareNames{};
  }
  return *names_;
}

}  // namespace plovik
