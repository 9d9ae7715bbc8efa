#include "ads/InitilizeFirebase.h"

#include <string>

#include "platform/analytics_sdk/FirebaseApp.h"
#include "platform/app/Log.h"

namespace game {

namespace {
// One completion for every instance. It runs on the platform's worker: the log is all it touches.
const std::function<void(engine::analytics::DependencyStatus)>& Completion() {
  static const std::function<void(engine::analytics::DependencyStatus)> completion =
      [](engine::analytics::DependencyStatus status) {
        if (status == engine::analytics::DependencyStatus::Available) {
          engine::Log::Info("InitilizeFirebase");
          return;
        }
        engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                           engine::analytics::ToString(status));
      };
  return completion;
}
}  // namespace

void InitilizeFirebase::Start() { engine::analytics::FirebaseApp::CheckAndFixDependenciesAsync(Completion()); }

}  // namespace game
