#include "platform/ui/EventTrigger.h"

namespace engine {

void EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
  Entry e;
  e.eventID = type;
  e.callback.AddListener(std::move(fn));
  triggers.push_back(std::move(e));
}

void EventTrigger::Run(EventTriggerType type, const PointerEventData& data) {
  // A callback may add or remove entries (the alert registers and clears its close-on-tap), so run
  // from a copy of the lists as they were.
  std::vector<UiEvent<const PointerEventData&>> due;
  for (const Entry& e : triggers)
    if (e.eventID == type) due.push_back(e.callback);
  for (const auto& cb : due) cb.Invoke(data);
}

}  // namespace engine
