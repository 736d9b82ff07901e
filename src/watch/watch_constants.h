#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace plovik {

// Constants of device-event watching: how events are queued, and the notices the tick puts
// in the window title. The watched directory is the device directory, kDevRoot.

/// inotify bits, as the kernel delivers them in `inotify_event::mask`.
inline constexpr uint32_t kInAttrib = 0x4;        ///< IN_ATTRIB
inline constexpr uint32_t kInCreate = 0x100;      ///< IN_CREATE
inline constexpr uint32_t kInDelete = 0x200;      ///< IN_DELETE
inline constexpr uint32_t kInQOverflow = 0x4000;  ///< IN_Q_OVERFLOW
/// What the watch asks for: entries created in or deleted from the directory, and changes
/// of their owner or mode (udev sets a new node's group and mode after it appears).
inline constexpr uint32_t kWatchMask = kInCreate | kInDelete | kInAttrib;
/// Beside another bit: the entry is a directory.
inline constexpr uint32_t kInIsDir = 0x40000000;
/// Notices of the kernel about the watch itself (IN_Q_OVERFLOW, IN_IGNORED, IN_UNMOUNT).
inline constexpr uint32_t kKernelNoticeBits = kInQOverflow | 0x8000 | 0x2000;

/// Without inotify the watcher compares the directory with itself this often.
inline constexpr std::chrono::milliseconds kPollPeriod{1000};

/// What the watcher says on standard error, one line each, when it cannot watch the
/// directory (printf formats: the directory, a reason, the poll period in milliseconds).
inline constexpr const char* kCannotWatchLine =
    "plovik: cannot watch %s through inotify; polling it every %lld ms instead\n";
inline constexpr const char* kWatchEndedLine =
    "plovik: the watch on %s ended (%s); polling it every %lld ms instead\n";
/// Once even polling failed (the reason).
inline constexpr const char* kWatcherStoppedLine =
    "plovik: the device watcher stopped (%s); the list now changes only on \"scan ports\"\n";

/// A creation or an attribute change may be applied this many milliseconds after it was
/// read, so the node has time to get its final permissions; every other event may be
/// applied at once.
inline constexpr int64_t kCreateDelayMs = 100;

/// One read takes at most this many bytes, so a burst of events comes in one read.
inline constexpr std::size_t kReadBufferSize = 4096;
/// Size of the fixed header of an `inotify_event` record (wd, mask, cookie, len).
inline constexpr std::size_t kEventHeaderSize = 16;

/// Slots of the event ring. At most kRingSize - 1 entries can be pending.
inline constexpr int32_t kRingSize = 20;

/// Masks the tick acts on: exactly one bit, nothing beside it (an IN_ISDIR beside IN_CREATE
/// is a directory, never a port).
inline constexpr int32_t kArrivalMask = static_cast<int32_t>(kInCreate);
inline constexpr int32_t kDepartureMask = static_cast<int32_t>(kInDelete);
inline constexpr int32_t kAttribMask = static_cast<int32_t>(kInAttrib);

/// A title notice is put away once it has been up for strictly more than this.
inline constexpr int64_t kNoticeTimeoutMs = 2000;

/// Title notices, UTF-8: the mark, the separator and the bare port name. Once a notice
/// expires the title goes back to kRestingTitle.
inline constexpr const char* kArrivalMark = "\u2611";    // ☑
inline constexpr const char* kDepartureMark = "\u2612";  // ☒
inline constexpr const char* kNoticeSeparator = "  ";
/// The window title while no notice is up.
inline constexpr const char* kRestingTitle = "TTY ports :";

}  // namespace plovik
