#pragma once

#include <chrono>
#include <string>

namespace plovik {

/// The desktop clipboard (the X selection "CLIPBOARD"). The primary selection is never
/// touched.
class TClipboard {
 public:
  /// Offers `text` as the clipboard's plain-text content, served to other programs while
  /// this one runs. False when the clipboard could not be taken.
  static bool SetAsText(const std::string& text);

  /// What became of the clipboard's content when it was handed over.
  enum class THandOver {
    kNotOurs,    ///< another program owns the clipboard (or nobody): nothing to keep
    kNoManager,  ///< no clipboard manager runs on the display: the text goes with us
    kKept,       ///< the manager has taken a copy and serves it from now on
    kRefused,    ///< the manager answered that it could not keep it
    kNoAnswer,   ///< the manager did not answer within the wait
  };

  /// Asks the display's clipboard manager (the owner of the CLIPBOARD_MANAGER selection,
  /// by the freedesktop clipboard-manager convention) to take a copy of every text format
  /// we serve, so the text stays on the clipboard after this program ends, and serves the
  /// manager's requests while waiting for its answer, at most `wait`. Returns at once,
  /// asking nothing, when the clipboard is not ours or no manager runs.
  static THandOver HandToManager(std::chrono::milliseconds wait);
};

}  // namespace plovik
