#include "facts/hardware_database.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "facts/udev_hwdb.h"
#include "os/shared_library.h"

namespace plovik {
namespace {

constexpr const char* kVendorProperty = "ID_VENDOR_FROM_DATABASE";
constexpr const char* kModelProperty = "ID_MODEL_FROM_DATABASE";

/// The loaded library and the database opened through it, made by the first lookup.
/// The context and the database are never unreferenced: the database is a read-only mapping
/// of hwdb.bin that costs only the pages a lookup touched, and the process ends soon after
/// the window closes, so keeping them saves a reload should a tooltip ever be asked again.
struct HwdbBinding {
  std::thread::id owner;  ///< the thread the objects belong to
  SharedLibrary library;
  HwdbEntryPoints api;
  udev* context = nullptr;    ///< kept with the database made from it
  udev_hwdb* hwdb = nullptr;  ///< null when libudev or the database is missing
};

HwdbBinding* Load() {
  auto* binding = new HwdbBinding;
  binding->owner = std::this_thread::get_id();
  binding->library = SharedLibrary::Open(kUdevLibraryName);
  const SharedLibrary& lib = binding->library;
  if (!lib) return binding;  // no libudev: tooltips name what the device says only
  HwdbEntryPoints& fn = binding->api;
  fn.newContext = lib.Function<UdevNewFn>("udev_new");
  fn.newHwdb = lib.Function<UdevHwdbNewFn>("udev_hwdb_new");
  fn.properties =
      lib.Function<UdevHwdbGetPropertiesListEntryFn>("udev_hwdb_get_properties_list_entry");
  fn.next = lib.Function<UdevListEntryGetNextFn>("udev_list_entry_get_next");
  fn.name = lib.Function<UdevListEntryGetNameFn>("udev_list_entry_get_name");
  fn.value = lib.Function<UdevListEntryGetValueFn>("udev_list_entry_get_value");
  if (!fn.Complete()) return binding;
  binding->context = fn.newContext();
  // udev_hwdb_new gives null when no hwdb.bin was ever built (the udev package missing).
  if (binding->context != nullptr) binding->hwdb = fn.newHwdb(binding->context);
  return binding;
}

// Never destroyed, like the objects it holds.
HwdbBinding& Binding() {
  static HwdbBinding* const binding = Load();
  return *binding;
}

}  // namespace

HardwareNames HardwareDatabaseNames(uint16_t vendor, uint16_t product) {
  HwdbBinding& binding = Binding();
  // A second thread would share libudev's objects with the first; it gets the tooltip
  // without database names instead.
  if (binding.hwdb == nullptr || std::this_thread::get_id() != binding.owner) return {};
  char modalias[32];
  std::snprintf(modalias, sizeof modalias, "usb:v%04Xp%04X*", vendor, product);
  HardwareNames names;
  const HwdbEntryPoints& fn = binding.api;
  for (udev_list_entry* entry = fn.properties(binding.hwdb, modalias, 0); entry != nullptr;
       entry = fn.next(entry)) {
    const char* name = fn.name(entry);
    const char* value = fn.value(entry);
    if (name == nullptr || value == nullptr || *value == '\0') continue;
    if (std::strcmp(name, kVendorProperty) == 0) names.vendor = value;
    if (std::strcmp(name, kModelProperty) == 0) names.model = value;
  }
  return names;
}

HardwareNames NoHardwareNames(uint16_t, uint16_t) { return {}; }

}  // namespace plovik
