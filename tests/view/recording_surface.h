#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/list_surface.h"

namespace plovik::viewtest {

/// A main window made of plain data: remembers every caption written, every show
/// and hide of the highlight box and every clipboard text, and lays its labels out like the
/// real window does for a row line height `lineHeight`, with the rule at `origin`.
class RecordingSurface : public ListSurface {
 public:
  struct FlashCall {
    bool shown = false;  // false: HideFlash
    Bounds box;
  };

  static constexpr int kRuleWidth = 150;
  static constexpr int kArrowWidth = 10;

  explicit RecordingSurface(int lineHeight = 19, Point origin = {}) { Layout(lineHeight, origin); }

  // The client-coordinate layout of the rule and the labels for one line height.
  void Layout(int h, Point origin) {
    const int x = origin.x;
    const int y = origin.y;
    panel_ = {x, y, kRuleWidth, 1};
    const int rowTop = y + 3;
    for (int i = 0; i < 4; ++i) Set(kRows[i], {x, rowTop + i * h, kRuleWidth, h});
    for (int k = 0; k < 3; ++k) Set(kHalfRows[k], {x, rowTop + k * h, kRuleWidth, 2 * h});
    const int arrowLeft = x + kRuleWidth - 2 - kArrowWidth;
    Set(ListLabel::kUP, {arrowLeft, rowTop, kArrowWidth, h});
    Set(ListLabel::kDN, {arrowLeft, rowTop + 3 * h, kArrowWidth, h});
  }

  void SetCaption(ListLabel label, const std::string& text) override {
    captions_[Slot(label)] = text;
    written.push_back(text);
  }
  std::optional<std::string> FindCaption(std::string_view name) const override {
    for (int i = 0; i < kListLabelCount; ++i) {
      if (name == kNames[i]) return captions_[static_cast<std::size_t>(i)];
    }
    return std::nullopt;
  }
  Bounds LabelBounds(ListLabel label) const override { return bounds_[Slot(label)]; }
  Bounds PanelBounds() const override { return panel_; }
  void ShowFlash(const Bounds& box) override { flashes.push_back({true, box}); }
  void HideFlash() override { flashes.push_back({false, {}}); }
  Point PointerInClient() const override { return pointer; }
  bool CopyToClipboard(const std::string& text) override {
    if (refuseClipboard) return false;
    clipboard.push_back(text);
    return true;
  }

  const std::string& Caption(ListLabel label) const { return captions_[Slot(label)]; }
  // Forces a label's caption without recording it as written by the view.
  void ForceCaption(ListLabel label, std::string text) { captions_[Slot(label)] = std::move(text); }

  Point pointer;
  bool refuseClipboard = false;
  std::vector<std::string> written;
  std::vector<FlashCall> flashes;
  std::vector<std::string> clipboard;

 private:
  static constexpr ListLabel kRows[] = {ListLabel::k01, ListLabel::k02, ListLabel::k03,
                                        ListLabel::k04};
  static constexpr ListLabel kHalfRows[] = {ListLabel::k12, ListLabel::k23, ListLabel::k34};
  static constexpr const char* kNames[] = {"Label01", "Label02", "Label03", "Label04", "Label12",
                                           "Label23", "Label34", "LabelUP", "LabelDN"};

  static std::size_t Slot(ListLabel label) { return static_cast<std::size_t>(label); }
  void Set(ListLabel label, Bounds b) { bounds_[Slot(label)] = b; }

  // The window starts with every label showing one space.
  std::array<std::string, kListLabelCount> captions_ = {" ", " ", " ", " ", " ",
                                                        " ", " ", " ", " "};
  std::array<Bounds, kListLabelCount> bounds_{};
  Bounds panel_;
};

/// The nine captions in the order Label01..04, 12, 23, 34, UP, DN.
inline std::array<std::string, kListLabelCount> AllCaptions(const RecordingSurface& view) {
  std::array<std::string, kListLabelCount> all;
  for (int i = 0; i < kListLabelCount; ++i) {
    all[static_cast<std::size_t>(i)] = view.Caption(static_cast<ListLabel>(i));
  }
  return all;
}

}  // namespace plovik::viewtest
