/*
 * Dents a vehicle's body meshes around contact points, breaks nearby lamps and later moves the
 * panels back. Initialize gives each body mesh a private copy and keeps two vertex arrays for it,
 * the shape as built and the shape as dented. OnCollision and UpdateRepair change only the dented
 * array and set a dirty flag. UpdateDamage uploads the flagged arrays, so a dent or a repair step
 * shows only once it has run after them.
 */
#include "vehicle/VMX_Damage.h"

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "vehicle/TractorController.h"
#include "vehicle/VMX_Light.h"
#include "vehicle/Wheel_Colliders.h"

namespace game {

using engine::Vector3;

VMX_Damage::VMX_Damage() = default;
VMX_Damage::~VMX_Damage() = default;

namespace {

// True when obj is a wheel model (or below one) or below a wheel's own object: those never dent.
bool PartOfWheel(const engine::SceneObject* obj, const std::vector<engine::SceneObject*>& wheelRoots) {
  for (const engine::SceneObject* root : wheelRoots)
    if (obj == root || obj->IsChildOf(root)) return true;
  return false;
}

// Mean scale of an object, to carry distances into its mesh's frame.
float MeanScale(const engine::SceneObject* obj) {
  const Vector3 s = obj->lossyScale();
  // Absolute values keep a mirrored axis from cancelling the others: (-1, 1, 1) gives 1, not 1/3.
  const float m = (engine::Mathf::Abs(s.x) + engine::Mathf::Abs(s.y) + engine::Mathf::Abs(s.z)) / 3.0f;
  // Callers divide by this result, so a scale of nearly zero counts as 1.
  return m > 1e-6f ? m : 1.0f;
}

}  // namespace

void VMX_Damage::Initialize(TractorController* controller) {
  // Both lists are emptied before the null test, so a null controller leaves nothing to dent or
  // mend.
  meshes_.clear();
  lights_.clear();
  carController = controller;
  if (!controller) return;
  engine::SceneObject* root = controller->sceneObject();

  std::vector<engine::SceneObject*> wheelRoots;
  for (Wheel_Colliders* w : controller->AllWheelColliders()) {
    if (!w) continue;
    // The collider's object and the wheel model are listed separately, because the model need not
    // sit below the collider. A root listed twice does no harm, it is only tested again.
    wheelRoots.push_back(w->sceneObject());
    if (auto* model = w->wheelModel.get()) wheelRoots.push_back(model);
  }
  for (const auto& t : {controller->FrontLeftWheelTransform, controller->FrontRightWheelTransform,
                        controller->RearLeftWheelTransform, controller->RearRightWheelTransform})
    if (auto* model = t.get()) wheelRoots.push_back(model);

  for (engine::MeshFilter* filter : root->GetComponentsInChildren<engine::MeshFilter>(true)) {
    if (!filter->sharedMesh || PartOfWheel(filter->sceneObject(), wheelRoots)) continue;
    DeformableMesh m;
    m.filter = filter;
    // A private copy: the body may be built from shared primitives that other objects draw too.
    m.mesh = std::make_shared<engine::Mesh>(*filter->sharedMesh);
    m.mesh->MarkDynamic();
    filter->sharedMesh = m.mesh;
    m.original = m.mesh->vertices();
    m.current = m.original;
    meshes_.push_back(std::move(m));
  }
  for (VMX_Light* light : controller->AllLights())
    if (light) lights_.emplace_back(light);
}

bool VMX_Damage::DentVertices(std::vector<Vector3>& current, const std::vector<Vector3>& original,
                              const Vector3& localPoint, const Vector3& localDirection, float depth, float radius,
                              float maxOffset) {
  // The radius is a divisor below, and original is indexed by current's positions, so the two
  // arrays must match in length.
  if (radius <= 0.0f || depth <= 0.0f || current.size() != original.size()) return false;
  const Vector3 dir = localDirection.normalized();
  if (dir == Vector3::zero) return false;
  bool moved = false;
  const float r2 = radius * radius;
  for (std::size_t i = 0; i < current.size(); ++i) {
    // Distance is taken from where the vertex is now, dents included, not from where it was built.
    const float d2 = (current[i] - localPoint).sqrMagnitude();
    if (d2 >= r2) continue;
    // With radius 0.5, depth 0.1 and a vertex 0.25 away, the falloff is 0.5 and the vertex moves
    // 0.05.
    const float falloff = 1.0f - engine::Mathf::Sqrt(d2) / radius;
    Vector3 next = current[i] + dir * (depth * falloff);
    const Vector3 offset = next - original[i];
    // The cap counts from the original place, so repeated hits cannot add up past it: a vertex
    // already 0.48 out and pushed 0.05 further the same way stops at 0.5.
    if (offset.magnitude() > maxOffset) next = original[i] + offset.normalized() * maxOffset;
    if (next != current[i]) moved = true;
    current[i] = next;
  }
  return moved;
}

bool VMX_Damage::RepairVertices(std::vector<Vector3>& current, const std::vector<Vector3>& original, float step) {
  // Without a matching original for each vertex there is nothing to move towards, so the whole
  // shape is restored at once.
  if (current.size() != original.size()) {
    current = original;
    return true;
  }
  bool all = true;
  // The snap limit below is a squared distance: 1e-10 means within 0.00001 units.
  for (std::size_t i = 0; i < current.size(); ++i) {
    current[i] = Vector3::MoveTowards(current[i], original[i], step);
    // Snap the last float crumbs, or a vertex could hover a hair's breadth away for ever.
    if ((current[i] - original[i]).sqrMagnitude() < 1e-10f) current[i] = original[i];
    else all = false;
  }
  return all;
}

void VMX_Damage::OnCollision(const engine::Collision& collision) {
  if (!initialized()) return;
  // The mask holds one bit per layer, so layer 3 is tested against 8. A contact without a scene
  // object passes the filter.
  if (collision.sceneObject && (damageFilter & (1 << collision.sceneObject->layer())) == 0) return;

  for (const engine::ContactPoint& contact : collision.contacts) {
    // Only the speed into the surface dents; a glancing scrape leaves the panels alone.
    Vector3 normal = contact.normal.normalized();
    // A velocity of (0, -1, 9) on a normal of (0, 1, 0) counts as 1 m/s and stays below the
    // default threshold of 2, though the body moves at about 9. Without a usable normal the full
    // speed counts.
    float impact = normal == Vector3::zero ? collision.relativeVelocity.magnitude()
                                           : engine::Mathf::Abs(Vector3::Dot(collision.relativeVelocity, normal));
    if (normal == Vector3::zero) normal = -collision.relativeVelocity.normalized();
    if (impact < minimumImpactSpeed) continue;
    // 1 cm per m/s at multiplier 1: a 10 m/s hit leaves a 10 cm dent at the contact.
    const float depth = impact * 0.01f * damageMultiplier;

    for (DeformableMesh& m : meshes_) {
      engine::MeshFilter* filter = m.filter.get();
      if (!filter || filter->sharedMesh != m.mesh) continue;  // replaced or gone: leave it
      engine::SceneObject* obj = filter->sceneObject();
      // Vertices are in the mesh's own frame, so depth, radius and cap are divided by the scale:
      // at scale 2, a 0.1 m dent is 0.05 local units.
      const float scale = MeanScale(obj);
      const Vector3 localPoint = obj->InverseTransformPoint(contact.point);
      // The contact normal points from the other body into ours: panels give way along it.
      const Vector3 localDir = obj->InverseTransformDirection(normal);
      if (DentVertices(m.current, m.original, localPoint, localDir, depth / scale, damageRadius / scale,
                       maximumDamage / scale))
        m.dirty = true;
    }
    // Lamps break by distance alone, whether or not a vertex moved, but only for contacts that
    // passed the speed test above.
    for (auto& light : lights_)
      if (VMX_Light* l = light.get())
        if (Vector3::Distance(l->sceneObject()->position(), contact.point) < lightBreakRadius) l->broken = true;
  }
}

void VMX_Damage::UpdateRepair() {
  if (!repairNow) return;
  const float step = repairSpeed * engine::Time::deltaTime;
  bool all = true;
  for (DeformableMesh& m : meshes_) {
    // Skipping undented meshes spares them a needless upload.
    if (m.current == m.original) continue;
    // A mesh whose filter is gone is still repaired, at scale 1, so that it cannot hold up the end
    // of the repair.
    const float scale = m.filter ? MeanScale(m.filter->sceneObject()) : 1.0f;
    if (!RepairVertices(m.current, m.original, step / scale)) all = false;
    // This also covers the last step, so the restored shape reaches the mesh.
    m.dirty = true;
  }
  // Lamps are mended in the first repair frame, while a 0.5 m dent at 1 m/s takes half a second.
  for (auto& light : lights_)
    if (VMX_Light* l = light.get()) l->broken = false;
  if (all) repairNow = false;
}

void VMX_Damage::UpdateDamage() {
  for (DeformableMesh& m : meshes_) {
    if (!m.dirty) continue;
    // Cleared before the filter test, so a replaced mesh is not tried again each frame.
    m.dirty = false;
    engine::MeshFilter* filter = m.filter.get();
    if (!filter || filter->sharedMesh != m.mesh) continue;
    m.mesh->setVertices(m.current);
    // Dents change the way faces point, so the normals are rebuilt, but only for a mesh that has
    // some.
    if (!m.mesh->normals().empty()) m.mesh->RecalculateNormals();
  }
}

float VMX_Damage::MaxDeformation() const {
  float worst = 0.0f;
  for (const DeformableMesh& m : meshes_)
    for (std::size_t i = 0; i < m.current.size() && i < m.original.size(); ++i)
      worst = engine::Mathf::Max(worst, (m.current[i] - m.original[i]).magnitude());
  return worst;
}

}  // namespace game
