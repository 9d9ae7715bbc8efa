#pragma once

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsTypes.h"

namespace engine {
class Mesh;
class MeshFilter;
class SceneObject;
}  // namespace engine

namespace game {

class TractorController;
class VMX_Light;

// The damage model a vehicle owns. A hard contact dents the body meshes around the contact points
// (vertices pushed inwards, falling off with distance, never further than maximumDamage from their
// original place) and breaks lamps close to the hit; a repair request moves every vertex back at
// repairSpeed and mends the lamps. Wheels are left alone: a dented tyre would fight the collider.
class VMX_Damage {
 public:
  VMX_Damage();
  ~VMX_Damage();

  // --- editor-set values -----------------------------------------------------------------------
  int damageFilter = engine::LayerMask::kAllLayers;  ///< physics layers whose contacts dent the vehicle (mask)
  float damageRadius = 0.5f;       ///< vertices this close to a contact point move (m), 0..5
  float damageMultiplier = 1.0f;   ///< dent per impact speed (cm per m/s), 0..10
  float maximumDamage = 0.5f;      ///< furthest a vertex moves from its place (m), 0..2
  float minimumImpactSpeed = 2.0f; // m/s into the surface below which nothing dents (scrapes)
  float lightBreakRadius = 0.75f;  ///< lamps this close to a contact point break (m), 0..5
  float repairSpeed = 1.0f;        ///< vertex travel while repairing (m/s), 0..10

  // --- state -----------------------------------------------------------------------------------
  engine::Ref<TractorController> carController;  ///< set by Initialize
  bool repairNow = false;                         ///< request: repair over the next frames

  // Gathers the body meshes (every mesh below the vehicle that is not part of a wheel) and the
  // lamps. Calling it again re-gathers.
  void Initialize(TractorController* controller);
  // Contact handler: dents the meshes near the contact points of a hard contact.
  void OnCollision(const engine::Collision& collision);
  // Each frame: moves dented vertices back while repairNow is set; clears it once all are back.
  void UpdateRepair();
  // Each frame: writes pending dents to the meshes.
  void UpdateDamage();

  // How far the body is dented: the largest vertex displacement, m.
  float MaxDeformation() const;
  bool initialized() const { return carController.exists(); }

  struct DeformableMesh {
    engine::Ref<engine::MeshFilter> filter;
    std::shared_ptr<engine::Mesh> mesh;          // the vehicle's own copy, written to
    std::vector<engine::Vector3> original;       // local vertices as built
    std::vector<engine::Vector3> current;        // local vertices as dented
    bool dirty = false;
  };
  const std::vector<DeformableMesh>& meshes() const { return meshes_; }

  // Dents a set of local vertices: every vertex within radius of the local point moves along the
  // local direction by depth x (1 - distance / radius), capped at maxOffset from its original.
  // Returns whether any moved. Public so the rule can be checked on plain arrays.
  static bool DentVertices(std::vector<engine::Vector3>& current, const std::vector<engine::Vector3>& original,
                           const engine::Vector3& localPoint, const engine::Vector3& localDirection, float depth,
                           float radius, float maxOffset);
  // Moves vertices towards their originals by at most step; returns whether all are back.
  static bool RepairVertices(std::vector<engine::Vector3>& current, const std::vector<engine::Vector3>& original,
                             float step);

 private:
  std::vector<DeformableMesh> meshes_;
  std::vector<engine::Ref<VMX_Light>> lights_;
};

}  // namespace game
