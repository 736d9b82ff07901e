#include "words/usb_device_names.h"

#include <utility>

#include "facts/usb_names.h"
#include "words/port_texts.h"

namespace plovik {
namespace {

bool NeedsDatabase(const std::optional<std::string>& text) {
  return !text || IsGenericUsbString(*text);
}

}  // namespace

UsbDeviceNames::UsbDeviceNames(std::optional<std::string> product,
                               std::optional<std::string> manufacturer,
                               std::optional<std::string> vendorId,
                               std::optional<std::string> productId, HardwareNameLookup lookup)
    : product_(std::move(product)),
      manufacturer_(std::move(manufacturer)),
      vendorId_(std::move(vendorId)),
      productId_(std::move(productId)),
      lookup_(lookup) {}

std::optional<std::string> UsbDeviceNames::ProductName() {
  if (!NeedsDatabase(product_)) return product_;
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
  return manufacturer_;
}

const HardwareNames& UsbDeviceNames::Database() {
  if (!names_) {
    names_ = vendorId_ && productId_
                 ? lookup_(static_cast<uint16_t>(std::stoul(*vendorId_, nullptr, 16)),
                           static_cast<uint16_t>(std::stoul(*productId_, nullptr, 16)))
                 : HardwareNames{};
  }
  return *names_;
}

}  // namespace plovik
