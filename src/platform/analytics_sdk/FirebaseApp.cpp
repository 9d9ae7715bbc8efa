/*
 * Reports a stored dependency status through a callback on a worker thread; no real check or
 * repair is done here. The status and the list of started threads sit in one shared object, whose
 * destructor joins whatever is still running at exit.
 */
#include "platform/analytics_sdk/FirebaseApp.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::analytics {

namespace {

struct Checks {
  std::mutex mutex;
  std::vector<std::thread> workers;
  std::atomic<DependencyStatus> status{DependencyStatus::Available};
  // Quitting waits for a check still running rather than tear the process down under it.
  ~Checks() { Join(); }
  // Takes the threads out under the lock but joins them without it, because a callback that starts
  // another check needs the same mutex. A callback must not wait for the checks itself, as it
  // would be joining its own thread.
  void Join() {
    std::vector<std::thread> done;
    {
      std::lock_guard lock(mutex);
      done.swap(workers);
    }
    for (auto& t : done)
      if (t.joinable()) t.join();
  }
};

Checks& State() {
  static Checks checks;
  return checks;
}

}  // namespace

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavilableMissing: return "UnavilableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void FirebaseApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  Checks& s = State();
  // Read before the thread starts, so a later SetSimulatedStatus does not alter this check's
  // answer.
  const DependencyStatus status = s.status.load();
  std::lock_guard lock(s.mutex);
  s.workers.emplace_back([status, done = std::move(done)] {
    if (done) done(status);
  });
}

void FirebaseApp::SetSimulatedStatus(DependencyStatus status) { State().status.store(status); }

void FirebaseApp::WaitForChecks() { State().Join(); }

}  // namespace engine::analytics
