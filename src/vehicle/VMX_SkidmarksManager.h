#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/VMX_Singleton.h"
#include "platform/core/Vector3.h"
#include "vehicle/VMX_Skidmarks.h"

namespace game {

// The scene's skid marks: one strip renderer per ground material, in the order of the ground
// materials, so renderer i draws the marks left on ground i. Wheels reach it through Instance().
class VMX_SkidmarksManager : public engine::VMX_Singleton<VMX_SkidmarksManager> {
 public:
  // The renderers, index = ground-material index (filled on start, or on the first mark).
  std::vector<engine::Ref<VMX_Skidmarks>> skidmarks;
  // Ground index of the last call; a call on another ground starts a new strip.
  int lastGroundIndex = 0;

  // Adds a point to the renderer of groundIndex and returns its section index. A call whose ground
  // index differs from the last call's records the new index and returns -1 without drawing, so
  // the next point starts a fresh strip on the new ground.
  int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity, float width,
                  int lastIndex, int groundIndex);
  void CleanSkidmarks();                // every renderer
  void CleanSkidmarks(int groundIndex);  // the renderer of one ground

  // Creates the renderers from the ground materials' strip templates when not done yet.
  void CreateRenderers();

  void Start() override;

 private:
  bool created_ = false;
};

}  // namespace game
