#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plovik {

/// Something with a name that a form owns and can find by that name.
class TComponent {
 public:
  explicit TComponent(TComponent* owner, std::string name);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() = default;

  const std::string& Name() const { return name_; }
  TComponent* Owner() const { return owner_; }
  /// The owned component called `name` (exact match), or nullptr.
  TComponent* FindComponent(std::string_view name) const;

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> owned_;
};

/// Runs an event handler. An exception that escapes it is reported on standard error as
/// one line and goes no further, so one failing handler never ends the event loop.
void RunHandler(const std::function<void()>& handler);

}  // namespace plovik
