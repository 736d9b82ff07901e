/*
 * Looks up the properties udev records for a TTY. TtyDeviceNumber reads the "major:minor" number
 * from the class entry, and UdevProperty reads udev's database file for that number.
 */
#include "facts/udev_database.h"

#include "facts/fact_constants.h"
#include "facts/sysfs_attributes.h"
#include "os/paths.h"
#include "os/small_file.h"

namespace plovik {

std::optional<std::string> TtyDeviceNumber(const std::string& name, const PortRoots& roots) {
  if (!IsBareName(name)) return std::nullopt;
  return ReadAttribute(roots.ttyClass + name + "/dev");
}

std::optional<std::string> UdevProperty(const std::string& dataRoot,
                                        const std::string& deviceNumber, std::string_view key) {
  // Only a bare name is joined onto the database path.
  if (!IsBareName(deviceNumber)) return std::nullopt;
  const std::optional<std::string> data =
      ReadSmallFile(dataRoot + kUdevCharDevicePrefix + deviceNumber, kUdevDataLimit);
  if (!data) return std::nullopt;
  // The prefix ends in '=', so the key ID_PATH cannot match a line of ID_PATH_TAG.
  const std::string prefix = std::string(kUdevPropertyPrefix) + std::string(key) + "=";
  for (std::size_t at = 0; at < data->size();) {
    std::size_t end = data->find('\n', at);
    // A last line without a line feed still counts; the first matching line wins.
    if (end == std::string::npos) end = data->size();
    const std::string_view line(data->data() + at, end - at);
    if (line.starts_with(prefix)) return std::string(line.substr(prefix.size()));
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace plovik
