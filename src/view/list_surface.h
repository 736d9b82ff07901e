#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plovik {

/// The labels of the main window that show text, in creation (and stacking) order.
enum class ListLabel { k01, k02, k03, k04, k12, k23, k34, kUP, kDN };
inline constexpr int kListLabelCount = 9;

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

/// What the view logic needs from the main window. The window implements it over the
/// toolkit; tests implement it with plain data, so no logic here needs a display.
class ListSurface {
 public:
  virtual ~ListSurface() = default;

  /// Sets a label's caption; the text is never empty (a blank is one space).
  virtual void SetCaption(ListLabel label, const std::string& text) = 0;
  /// Finds a component owned by the window by name ("Label23") and gives its caption, or
  /// nothing when no label has that name.
  virtual std::optional<std::string> FindCaption(std::string_view name) const = 0;

  /// Bounds of a label and of the rule `Panel1`, in client coordinates.
  virtual Bounds LabelBounds(ListLabel label) const = 0;
  virtual Bounds PanelBounds() const = 0;

  /// Places the highlight box at `box`, below the row text, and shows it.
  virtual void ShowFlash(const Bounds& box) = 0;
  virtual void HideFlash() = 0;

  /// The pointer's current position in the window's client coordinates.
  virtual Point PointerInClient() const = 0;
  /// Puts `text` on the desktop clipboard; false when the clipboard refused it.
  virtual bool CopyToClipboard(const std::string& text) = 0;
};

}  // namespace plovik
