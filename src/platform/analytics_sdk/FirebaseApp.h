#pragma once

#include <functional>

namespace engine::analytics {

// The analytics platform's verdict on its dependencies.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavilableMissing,  // sic: the platform's own spelling
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
// The platform's name for a status ("Available", "UnavilableMissing", ...).
const char* ToString(DependencyStatus status);

// Start-up of the analytics platform.
class FirebaseApp {
 public:
  // Checks (and where it can, fixes) the platform's dependencies on a worker thread; `done` runs on
  // that worker, not on the main thread, so it may only do thread-safe things (write the log).
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  // What the check reports in this build (the desktop platform has everything it needs).
  static void SetSimulatedStatus(DependencyStatus status);
  // Waits for every check started so far to finish (tests; quitting).
  static void WaitForChecks();
};

}  // namespace engine::analytics
