#pragma once

// The few functions of libudev's hardware database that the port tooltips use, declared here
// with the signatures libudev publishes, so the program needs neither libudev's headers nor a
// link against it.

namespace plovik {

/// libudev's context, database and list entry; only ever seen through pointers.
struct udev;
struct udev_hwdb;
struct udev_list_entry;

using UdevNewFn = udev* (*)();
using UdevHwdbNewFn = udev_hwdb* (*)(udev* context);
using UdevHwdbGetPropertiesListEntryFn = udev_list_entry* (*)(udev_hwdb* hwdb, const char* modalias,
                                                              unsigned flags);
using UdevListEntryGetNextFn = udev_list_entry* (*)(udev_list_entry* entry);
using UdevListEntryGetNameFn = const char* (*)(udev_list_entry* entry);
using UdevListEntryGetValueFn = const char* (*)(udev_list_entry* entry);

/// The entry points resolved from the loaded library; each is nullptr until resolved.
struct HwdbEntryPoints {
  UdevNewFn newContext = nullptr;
  UdevHwdbNewFn newHwdb = nullptr;
  UdevHwdbGetPropertiesListEntryFn properties = nullptr;
  UdevListEntryGetNextFn next = nullptr;
  UdevListEntryGetNameFn name = nullptr;
  UdevListEntryGetValueFn value = nullptr;

  bool Complete() const {
    return newContext != nullptr && newHwdb != nullptr && properties != nullptr &&
           next != nullptr && name != nullptr && value != nullptr;
  }
};

}  // namespace plovik
