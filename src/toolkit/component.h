#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plovik {

/// Something with a name that a form owns and can find by that name.
class TComponent {
 public:
  /// Registers the component with `owner` (none when null), which can then find it by name.
  /// It must stay alive for as long as the owner may look it up.
  explicit TComponent(TComponent* owner, std::string name);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() = default;

  const std::string& Name() const { return name_; }
  /// The owned component called `name` (exact match), or nullptr.
  TComponent* FindComponent(std::string_view name) const;

 private:
  std::string name_;
  std::vector<TComponent*> owned_;
};

/// Runs an event handler. An exception that escapes it is reported on standard error as
/// one line and goes no further, so one failing handler never ends the event loop.
void RunHandler(const std::function<void()>& handler);

}  // namespace plovik
