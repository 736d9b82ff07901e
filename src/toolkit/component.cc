/*
 * Lets a component find the ones registered with it by name, and runs event handlers so an
 * exception stops at the handler.
 */
#include "toolkit/component.h"

#include <cstdio>
#include <exception>

namespace plovik {

TComponent::TComponent(TComponent* owner, std::string name) : name_(std::move(name)) {
  if (owner != nullptr) owner->owned_.push_back(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // A linear scan: of duplicate names, the first registered wins.
  for (TComponent* c : owned_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

void RunHandler(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plovik: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "plovik: unknown error in an event handler\n");
  }
}

}  // namespace plovik
