/*
 * Supplies what the UI tests share: a component that writes down the pointer events its object
 * gets, and a fixture that builds canvases and boxes in a headless world. A test first makes a
 * canvas, then hangs boxes under that canvas's scene object, adds widgets to them and drives input
 * through the world. Boxes are placed from the bottom-left corner, so a test can work out pointer
 * positions by plain addition.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "test_support/HeadlessWorld.h"

namespace uitest {

using engine::Vector2;

// Writes down every pointer event its object gets, as "down", "up", "click", "begin", "drag",
// "end", "enter", "exit".
class Recorder : public engine::Component, public engine::PointerHandler {
 public:
  std::vector<std::string> events;
  // Runs in step with events: Log appends to both, so data[i] belongs to events[i]. Clear both
  // together or the indices drift apart.
  std::vector<engine::PointerEventData> data;
  void OnPointerEnter(const engine::PointerEventData& e) override { Log("enter", e); }
  void OnPointerExit(const engine::PointerEventData& e) override { Log("exit", e); }
  void OnPointerDown(const engine::PointerEventData& e) override { Log("down", e); }
  void OnPointerUp(const engine::PointerEventData& e) override { Log("up", e); }
  void OnPointerClick(const engine::PointerEventData& e) override { Log("click", e); }
  void OnBeginDrag(const engine::PointerEventData& e) override { Log("begin", e); }
  void OnDrag(const engine::PointerEventData& e) override { Log("drag", e); }
  void OnEndDrag(const engine::PointerEventData& e) override { Log("end", e); }
  // Events without enter/exit, which hover adds for the mouse.
  std::vector<std::string> presses() const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e != "enter" && e != "exit") out.push_back(e);
    return out;
  }

 private:
  void Log(const char* what, const engine::PointerEventData& e) {
    events.push_back(what);
    data.push_back(e);
  }
};

class UiTest : public ::testing::Test {
 protected:
  test::HeadlessWorld world;

  // At this screen size one canvas unit is one pixel, so tests can use box coordinates directly as
  // pointer positions.
  void SetUp() override { engine::InputDevices::current().SetScreenSize(1920, 1080); }

  engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    engine::SceneObject* obj = engine::SceneObject::Create(name);
    obj->AddComponent<engine::RectTransform>();
    auto* c = obj->AddComponent<engine::Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  // A bottom-left anchored box at (x, y) canvas units, w x h, with an Image.
  engine::Image* MakeBox(const std::string& name, engine::SceneObject* parent, float x, float y, float w, float h) {
    engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
    // With both anchors and the pivot at zero, anchoredPosition is the offset of the box's own
    // bottom-left corner and sizeDelta is its full size. A box made with 100, 100, 300, 100 spans
    // x 100 to 400 and y 100 to 200, so its centre is (250, 150).
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return rt->sceneObject()->AddComponent<engine::Image>();
  }
};

}  // namespace uitest
