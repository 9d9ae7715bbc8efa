/*
 * Builds one strip renderer per ground entry under the manager's object and passes new track
 * points to the renderer of the ground they lie on. The list is filled once, by Start or by the
 * first mark, and keeps the order of the frictions table because callers' ground indices are used
 * on it directly. A caller keeps the returned section index and hands it back with its next point;
 * -1 ends the strip.
 */
#include "vehicle/VMX_SkidmarksManager.h"

#include "platform/scene/Prefab.h"
#include "vehicle/VMX_GroundMaterials.h"
#include "vehicle/VMX_Settings.h"

namespace game {

void VMX_SkidmarksManager::Start() { CreateRenderers(); }

void VMX_SkidmarksManager::CreateRenderers() {
  if (created_) return;
  created_ = true;
  skidmarks.clear();
  VMX_GroundMaterials* materials = VMX_GroundMaterials::Instance();
  if (!materials) return;

  for (const GroundMaterialFrictions& ground : materials->frictions) {
    const std::string groundName = ground.groundMaterial ? ground.groundMaterial->name : std::string("Default");
    engine::SceneObject* strip = nullptr;
    const engine::Prefab templ = VMX_Settings::Resolve(ground.skidmark);
    if (templ) strip = engine::Instantiate(templ, sceneObject());
    VMX_Skidmarks* renderer = strip ? strip->GetComponentInChildren<VMX_Skidmarks>(true) : nullptr;
    // Also true when the template was instantiated but holds no strip component; that instance is
    // destroyed before the plain one takes its place.
    if (!renderer) {
      // A ground without a usable template still gets a plain strip, so its marks show.
      if (strip) engine::DestroyImmediate(strip);
      strip = engine::SceneObject::Create("Skidmarks", sceneObject());
      renderer = strip->AddComponent<VMX_Skidmarks>();
    }
    // A template named "Mud" on a ground named "Field" gives "Mud Field".
    strip->setName((templ ? templ.name : std::string("Skidmarks")) + " " + groundName);
    strip->setLocalPosition(engine::Vector3::zero);
    strip->setLocalRotation(engine::Quaternion::identity);
    skidmarks.emplace_back(renderer);
  }
}

int VMX_SkidmarksManager::AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity,
                                      float width, int lastIndex, int groundIndex) {
  // A wheel may mark before this component's first frame (it was created by that very call).
  CreateRenderers();
  if (groundIndex != lastGroundIndex) {
    lastGroundIndex = groundIndex;
    return -1;
  }
  // Covers an empty list too, as when there are no ground materials.
  if (groundIndex < 0 || groundIndex >= static_cast<int>(skidmarks.size())) return -1;
  VMX_Skidmarks* renderer = skidmarks[static_cast<std::size_t>(groundIndex)].get();
  if (!renderer) return -1;
  return renderer->AddSkidMark(pos, normal, intensity, width, lastIndex);
}

void VMX_SkidmarksManager::CleanSkidmarks() {
  for (auto& renderer : skidmarks)
    if (renderer) renderer->Clean();
}

void VMX_SkidmarksManager::CleanSkidmarks(int groundIndex) {
  if (groundIndex < 0 || groundIndex >= static_cast<int>(skidmarks.size())) return;
  if (auto* renderer = skidmarks[static_cast<std::size_t>(groundIndex)].get()) renderer->Clean();
}

}  // namespace game
