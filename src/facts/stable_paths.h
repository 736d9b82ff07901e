#pragma once

#include <string>
#include <vector>

#include "facts/device_places.h"
#include "facts/usb_device.h"
#include "ports/port_paths.h"

namespace plovik {

/// Every link that resolves to the device node of `name`: those in serial/by-id, then those
/// in serial/by-path, then other symbolic links directly in the device directory (aliases
/// made by udev rules), each group in byte order, each as its full path under `roots.dev`.
/// Dangling links and links to other nodes are left out.
std::vector<std::string> StablePaths(const std::string& name, const PortRoots& roots = {});

/// Whom the serial/by-id names of a port single out. udev builds them from the USB vendor,
/// model and serial number, so a USB device without a serial number gets the same by-id name
/// as every adapter of its model.
enum class ByIdNames {
  kOwn,            ///< the device has a serial number, or is no USB device
  kSharedByModel,  ///< a USB device without a serial number
};

/// Which kind of by-id names port `name` has, from its USB device's "serial" attribute.
ByIdNames ByIdNamesOf(const std::string& name, const PortRoots& roots = {});
/// The same for a port at `places` whose USB device (if any) read as `device`.
ByIdNames ByIdNamesOf(const DevicePlaces& places, const UsbDeviceFacts& device);

/// What a middle click copies (without the line feed): the first serial/by-id link in byte
/// order that resolves to the node of `name`, else the first such serial/by-path link, else
/// the node's own path (roots.dev + name). When the by-id names are shared by the model, a
/// by-path link goes before them, since only it tells two such adapters apart.
std::string StablePath(const std::string& name, const PortRoots& roots = {});

/// The same choice made from `paths` as `StablePaths(name, roots)` returned them (grouped by
/// folder, each group in byte order), with `byId` as `ByIdNamesOf` gives it.
std::string PreferredPath(const std::vector<std::string>& paths, const std::string& name,
                          ByIdNames byId, const PortRoots& roots = {});

}  // namespace plovik
