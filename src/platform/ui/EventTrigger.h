#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiEvent.h"

namespace engine {

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// Callbacks per pointer event type on its object (the alert's close-on-tap, the steering wheel's
// press/drag/release). Several entries of one type all run, in order.
class EventTrigger : public Component, public PointerHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UiEvent<const PointerEventData&> callback;
  };
  std::vector<Entry> triggers;

  // Appends an entry of that type with one listener.
  void AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn);
  void RemoveAll() { triggers.clear(); }

  void OnPointerEnter(const PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(const PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
  void OnPointerDown(const PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(const PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(const PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
  void OnBeginDrag(const PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(const PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(const PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }

 private:
  void Run(EventTriggerType type, const PointerEventData& e);
};

}  // namespace engine
