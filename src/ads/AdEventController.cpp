/*
 * Raises the component's two UI events as it is enabled and disabled, and offers methods those
 * events can be bound to. The rectangle calls pass on to the AdsController instance when there is
 * one, while the simple-banner calls end at a log line.
 */
#include "ads/AdEventController.h"

#include "ads/AdsController.h"
#include "platform/app/Log.h"

namespace game {

void AdEventController::OnEnable() { onEnable.Invoke(); }
void AdEventController::OnDisable() { onDisable.Invoke(); }

void AdEventController::Show_SimpleBanner_Top() { engine::Log::Info("Show_SimpleBanner_Top"); }
void AdEventController::Show_SimpleBanner_TopRight() { engine::Log::Info("Show_SimpleBanner_TopRight"); }
void AdEventController::Show_SimpleBanner_TopLeft() { engine::Log::Info("Show_SimpleBanner_TopLeft"); }
void AdEventController::Hide_SimpleBanner_Top() { engine::Log::Info("Hide_SimpleBanner_Top"); }
void AdEventController::Hide_SimpleBanner_TopRight() { engine::Log::Info("Hide_SimpleBanner_TopRight"); }
void AdEventController::Hide_SimpleBanner_TopLeft() { engine::Log::Info("Hide_SimpleBanner_TopLeft"); }

void AdEventController::Show_MrectBanner_BottomLeft() {
  // A scene may run without an AdsController, hence the test. The log line follows either way, so
  // it records the request and not its result.
  if (AdsController::Instance.exists()) AdsController::Instance->ShowRectangleBottomLeft();
  engine::Log::Info("Show_MrectBanner_BottomLeft");
}

void AdEventController::Hide_MrectBanner_BottomLeft() {
  if (AdsController::Instance.exists()) AdsController::Instance->HideRectangleBottomLeft();
  engine::Log::Info("Hide_MrectBanner_BottomLeft");
}

}  // namespace game
