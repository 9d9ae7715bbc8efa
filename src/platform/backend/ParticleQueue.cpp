#include "platform/backend/ParticleQueue.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector4.h"
#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Light.h"

namespace engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ParticleInstance Sprite(const Vector3& at, float size, const Color& c, const Vector3& axis, bool lit, float hardness) {
  ParticleInstance p{};
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  p.size = size;
  p.color[0] = c.r;
  p.color[1] = c.g;
  p.color[2] = c.b;
  p.color[3] = Mathf::Clamp01(c.a);
  p.axis[0] = axis.x;
  p.axis[1] = axis.y;
  p.axis[2] = axis.z;
  p.lit = lit ? 1.0f : 0.0f;
  p.hardness = Mathf::Clamp01(hardness);
  return p;
}

// A sprite right in front of the lens covers much of the screen, and blending a full screen of
// pixels is what a software rasteriser can least afford. Past kMaxScreenShare of the screen's
// height a sprite stops growing and fades by as much as it would have outgrown it, so a puff drifting
// into the camera thins out instead of filling the view. `span`: the screen's height in metres at
// the sprite's depth.
void CapOnScreen(ParticleInstance& p, float span) {
  const float cap = ParticleQueue::kMaxScreenShare * std::max(span, 0.0f);
  if (p.size <= cap) return;
  p.color[3] *= cap / p.size;
  p.size = cap;
}

// Where an object is drawn this frame: its interpolated render pose when the queue visited it.
Matrix4x4 PoseOf(const RenderQueue& queue, const SceneObject* o) {
  Matrix4x4 m;
  if (queue.RenderMatrix(o, m)) return m;
  return Matrix4x4::TRS(o->position(), o->rotation(), o->lossyScale());
}

// The six clip planes of a view-projection matrix in world space, normals pointing inwards.
void FrustumPlanes(const Matrix4x4& vp, Vector4 out[6]) {
  const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
  const Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    const float len = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z);
    out[i] = len > 0.0f ? p[i] * (1.0f / len) : Vector4(0, 0, 0, 1);
  }
}

bool SphereInFrustum(const Vector4 planes[6], const Vector3& c, float r) {
  for (int i = 0; i < 6; ++i)
    if (planes[i].x * c.x + planes[i].y * c.y + planes[i].z * c.z + planes[i].w < -r) return false;
  return true;
}

}  // namespace

void ParticleQueue::Collect(const World&, const RenderQueue& queue) {
  blended_.clear();
  glowing_.clear();
  unsorted_.clear();
  order_.clear();
  spots_.clear();
  points_.clear();
  systems_ = 0;
  const ViewInfo& view = queue.view();
  if (!view.valid) return;
  const Vector3 eye = view.position;
  const Vector3 forward = view.rotation * Vector3::forward;
  const float nearClip = view.nearClip, farClip = view.farClip;
  auto inView = [&](const Vector3& p, float radius, float& depth) {
    depth = Vector3::Dot(p - eye, forward);
    return depth + radius > nearClip && depth - radius < farClip;
  };
  // Metres the screen's height spans one metre in front of the lens (perspective views).
  const float spanPerMetre =
      view.orthographic ? 0.0f : 2.0f * std::tan(Mathf::Clamp(view.fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);

  // The systems and lamps the render queue met on its walk: no list is built per frame here.
  for (const ParticleSystem* ps : queue.particleSystems()) {
    if (!ps->enabled() || ps->particleCount() == 0) continue;
    const SceneObject* o = ps->sceneObject();
    if ((view.cullingMask & (1 << o->layer())) == 0) continue;
    ++systems_;
    const bool local = ps->main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Matrix4x4 pose = local ? PoseOf(queue, o) : Matrix4x4::identity;
    const auto& r = ps->renderer;
    const bool additive = r.blendMode == ParticleBlendMode::Additive;
    const bool stretched = r.renderMode == ParticleRenderMode::Stretched;
    for (const ParticleSystem::Particle& p : ps->particles()) {
      const Vector3 at = local ? pose.MultiplyPoint3x4(p.position) : p.position;
      const float size = ps->CurrentSize(p);
      const Color c = ps->CurrentColor(p);
      float depth = 0.0f;
      if (!(size > 0.0f) || !(c.a > 0.0f) || !Finite(at) || !inView(at, size, depth)) continue;
      Vector3 axis;
      if (stretched) {
        const Vector3 v = local ? pose.MultiplyVector(p.velocity) : p.velocity;
        axis = Finite(v) ? v * (0.5f * r.velocityScale) : Vector3::zero;
      }
      ParticleInstance inst = Sprite(at, size, c, axis, r.lit, r.hardness);
      if (spanPerMetre > 0.0f) CapOnScreen(inst, depth * spanPerMetre);
      if (additive) {
        glowing_.push_back(inst);
      } else {
        order_.emplace_back(depth, unsorted_.size());
        unsorted_.push_back(inst);
      }
    }
  }
  // Back to front: farther sprites first, so nearer ones blend over them.
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  blended_.reserve(order_.size());
  for (const auto& [depth, index] : order_) blended_.push_back(unsorted_[index]);

  // Lamps: a glow on the lens, and light on what is around them.
  Vector4 planes[6];
  FrustumPlanes(view.projection * view.view, planes);
  auto& spots = spotScratch_;
  auto& points = pointScratch_;
  spots.clear();
  points.clear();
  for (const Light* l : queue.lights()) {
    if (!l->enabled() || l->type == LightType::Directional) continue;
    const float intensity = std::isfinite(l->intensity) ? l->intensity : 0.0f;
    if (intensity <= 0.0f || !(l->range > 0.0f)) continue;
    const SceneObject* o = l->sceneObject();
    if ((view.cullingMask & (1 << o->layer())) == 0) continue;
    const Matrix4x4 pose = PoseOf(queue, o);
    const Vector3 at = pose.GetPosition();
    const Vector3 dir = pose.MultiplyVector(Vector3::forward).normalized();
    if (!Finite(at) || !Finite(dir)) continue;
    const Vector3 color = Vector3(l->color.r, l->color.g, l->color.b) * intensity;
    const float distance = Vector3::Distance(at, eye);
    // Only a lamp whose reach meets the view can light anything on screen.
    const bool lights = SphereInFrustum(planes, at, l->range);

    // A spot lamp shines at the viewer only from in front; seen from behind it is a faint lens.
    const Vector3 toEye = (eye - at).normalized();
    const float facing = l->type == LightType::Spot ? 0.15f + 0.85f * Mathf::Clamp01(Vector3::Dot(dir, toEye)) : 1.0f;
    const float strength = Mathf::Clamp01(intensity) * facing;
    float depth = 0.0f;
    const float glowSize = 0.35f + 0.25f * Mathf::Clamp01(intensity / 3.0f);
    if (strength > 0.0f && inView(at, glowSize, depth))
      glowing_.push_back(Sprite(at + toEye * 0.05f, glowSize, Color(l->color.r, l->color.g, l->color.b, strength),
                                Vector3::zero, false, 0.0f));

    if (!lights) continue;
    if (l->type == LightType::Spot) {
      SpotLamp s;
      s.position = at;
      s.direction = dir;
      s.color = color;
      const float half = Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
      s.cosOuter = std::cos(half);
      s.cosInner = std::cos(half * 0.7f);  // a soft rim: full light inside 70 % of the cone
      s.range = l->range;
      spots.emplace_back(distance, s);
    } else {
      points.emplace_back(distance, PointLamp{at, color, l->range});
    }
  }
  // The nearest lamps light the scene; the rest still glow.
  auto nearest = [](auto& list, auto& out, int cap) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < list.size() && static_cast<int>(i) < cap; ++i) out.push_back(list[i].second);
  };
  nearest(spots, spots_, kMaxSpots);
  nearest(points, points_, kMaxPoints);
}

}  // namespace engine
