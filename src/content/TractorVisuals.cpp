#include "content/TractorVisuals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "camera/VMX_HoodCamera.h"
#include "camera/VMX_WheelCamera.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/scene/Prefab.h"
#include "vehicle/VMX_Exhaust.h"
#include "vehicle/VMX_Light.h"

namespace game {

using engine::Color;
using engine::MaterialRef;
using engine::PrimitiveType;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

// The defaults the wheel components use when a catalogue entry leaves them out.
constexpr float kDefaultRadius = 0.5f;
constexpr float kDefaultWidth = 0.275f;

MaterialRef Shared(const std::string& name, const Color& c) {
  static std::map<std::string, MaterialRef> cache;
  auto& m = cache[name];
  if (!m) m = engine::Material::Create(name, c);
  return m;
}

struct Palette {
  MaterialRef paint, dark, tyre, rim, glass, lamp, metal, red, amber, clear;
};

Palette PaletteFor(const Color& body) {
  Palette p;
  p.paint = Shared("Tractor Paint " + body.ToHex(), Color(body.r, body.g, body.b, 1.0f));
  p.dark = Shared("Tractor Chassis", Color(0.13f, 0.13f, 0.14f));
  p.tyre = Shared("Tractor Tyre", Color(0.07f, 0.07f, 0.075f));
  // Green tractors traditionally wear yellow rims; the others light grey ones.
  const bool green = body.g > body.r * 1.2f && body.g > body.b * 1.2f;
  p.rim = green ? Shared("Tractor Rim Yellow", Color(0.93f, 0.78f, 0.12f))
                : Shared("Tractor Rim Grey", Color(0.78f, 0.78f, 0.76f));
  p.glass = Shared("Tractor Glass", Color(0.16f, 0.23f, 0.29f));
  p.lamp = Shared("Tractor Lamp", Color(1.0f, 0.96f, 0.78f));
  p.metal = Shared("Tractor Exhaust", Color(0.22f, 0.22f, 0.23f));
  p.red = Shared("Tractor Lens Red", Color(0.62f, 0.06f, 0.05f));
  p.amber = Shared("Tractor Lens Amber", Color(0.85f, 0.48f, 0.06f));
  p.clear = Shared("Tractor Lens Clear", Color(0.86f, 0.86f, 0.84f));
  return p;
}

SceneObject* Part(SceneObject* parent, const char* name, PrimitiveType type, const MaterialRef& material,
                  const Vector3& position, const Vector3& scale, const Quaternion& rotation = Quaternion::identity) {
  SceneObject* o = engine::PrimitiveMesh::CreateObject(type, name, parent, material);
  o->setLocalPosition(position);
  o->setLocalRotation(rotation);
  o->setLocalScale(scale);
  return o;
}

// A box spanning two corners (local to parent).
SceneObject* Slab(SceneObject* parent, const char* name, const MaterialRef& material, const Vector3& lo,
                  const Vector3& hi) {
  return Part(parent, name, PrimitiveType::Cube, material, (lo + hi) * 0.5f,
              Vector3(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z)));
}

// A lamp: the light source with the vehicle-lamp component that switches it, on its own object,
// looking along the object's forward axis (spot lamps) or all round (point lamps).
void Lamp(SceneObject* parent, const char* name, VMX_Light::LightType type, engine::LightType kind,
          const Vector3& at, const Quaternion& aim, const Color& color, float intensity, float range,
          float spotAngle = 60.0f) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->setLocalPosition(at);
  o->setLocalRotation(aim);
  auto* light = o->AddComponent<engine::Light>();
  light->type = kind;
  light->color = color;
  light->intensity = intensity;
  light->range = range;
  light->spotAngle = spotAngle;
  o->AddComponent<VMX_Light>()->lightType = type;
}

// A wheel centred on its model, axle along the model's x. The cylinder primitive stands along y,
// 1 m across and 2 m tall, hence the quarter turn about z and the halved height.
void Wheel(SceneObject* model, float radius, float width, float side, bool rear, const Palette& p) {
  SceneObject* look = SceneObject::Create("Wheel Look", model);
  const Quaternion axle = Quaternion::Euler(0, 0, 90);
  Part(look, "Tyre", PrimitiveType::Cylinder, p.tyre, Vector3::zero, Vector3(2 * radius, width * 0.5f, 2 * radius),
       axle);
  const float rimRadius = radius * (rear ? 0.62f : 0.58f);
  Part(look, "Rim", PrimitiveType::Cylinder, p.rim, Vector3::zero,
       Vector3(2 * rimRadius, width * 0.5f + 0.006f, 2 * rimRadius), axle);
  // The hub sticks out on both faces, so the look stays centred on the wheel's pivot.
  Part(look, "Hub", PrimitiveType::Cylinder, p.dark, Vector3::zero,
       Vector3(0.5f * rimRadius, width * 0.5f + 0.05f, 0.5f * rimRadius), axle);
  // Tread bars make the spin visible; front tyres get a few shallow ribs' worth.
  const int bars = rear ? 16 : 12;
  const float depth = rear ? 0.05f : 0.03f;
  for (int i = 0; i < bars; ++i) {
    const float a = 360.0f * static_cast<float>(i) / bars;
    // Rear bars slant into a chevron: a twist about their own radial axis, then round the axle.
    const Quaternion q = Quaternion::Euler(a, 0, 0) * Quaternion::Euler(0, side * (rear ? 18.0f : 0.0f), 0);
    Part(look, "Tread", PrimitiveType::Cube, p.tyre, Quaternion::Euler(a, 0, 0) * Vector3(0, radius - depth * 0.3f, 0),
         Vector3(width * 0.92f, depth, radius * 0.16f), q);
  }
}

}  // namespace

void AddTractorVisuals(SceneObject* root, const TractorSpec& spec) {
  if (!root) return;
  const Palette p = PaletteFor(spec.color);
  SceneObject* body = SceneObject::Create("Body Look", root);

  const float fr = spec.front.radius.value_or(kDefaultRadius), fw = spec.front.width.value_or(kDefaultWidth);
  const float rr = spec.rear.radius.value_or(kDefaultRadius), rw = spec.rear.width.value_or(kDefaultWidth);
  const float fy = spec.front.y, fz = spec.front.z, ry = spec.rear.y, rz = spec.rear.z;
  const Vector3 size = spec.bodySize, c = spec.bodyCenter;
  const float zFront = c.z + size.z * 0.5f, zBack = c.z - size.z * 0.5f;
  const float top = c.y + size.y * 0.5f;

  // --- cab over the rear axle ---
  const float cabLen = std::max(1.05f, 1.7f * rr);
  const float cabZ = rz + 0.12f * rr;
  const float cabFront = cabZ + cabLen * 0.5f, cabBack = cabZ - cabLen * 0.5f;
  const float cabW = std::max(0.8f, 2.0f * (spec.rear.x - rw * 0.5f) - 0.04f);
  const float deck = ry + rr + 0.08f;  // the cab floor sits just above the tyre tops
  const float glassH = std::max(0.8f, 1.1f * rr);
  const float roofY = deck + glassH;

  // --- hood in front of the cab, narrow enough to steer the front wheels past it ---
  const float hoodW = std::min(0.58f * size.x, 2.0f * (spec.front.x - fw * 0.5f) - 0.14f);
  const float hoodTop = std::max(top, fy + fr + 0.2f);
  const float hoodBottom = fy + 0.05f;
  Slab(body, "Hood", p.paint, Vector3(-hoodW * 0.5f, hoodBottom, cabFront - 0.05f),
       Vector3(hoodW * 0.5f, hoodTop, zFront - 0.04f));
  Slab(body, "Grille", p.dark, Vector3(-hoodW * 0.42f, hoodBottom + 0.05f, zFront - 0.06f),
       Vector3(hoodW * 0.42f, hoodTop - 0.08f, zFront));
  // Headlamps with their low and high beams (the low one dipped onto the road ahead), and the front
  // indicators below them at the hood's corners.
  using LT = VMX_Light::LightType;
  const Color warm(1.0f, 0.93f, 0.8f), amberLight(1.0f, 0.55f, 0.08f);
  for (float s : {-1.0f, 1.0f}) {
    const Vector3 head(s * (hoodW * 0.5f - 0.1f), hoodTop - 0.12f, zFront);
    Part(body, "Headlight", PrimitiveType::Cube, p.lamp, head, Vector3(0.13f, 0.09f, 0.05f));
    const Vector3 lens = head + Vector3(0, 0, 0.04f);
    Lamp(body, "Low Beam", LT::HeadLight, engine::LightType::Spot, lens, Quaternion::Euler(9, 0, 0), warm, 2.2f, 26.0f,
         80.0f);
    Lamp(body, "High Beam", LT::HighBeamHeadLight, engine::LightType::Spot, lens, Quaternion::Euler(2, 0, 0), warm,
         2.6f, 55.0f, 44.0f);
    const Vector3 blink(s * (hoodW * 0.5f - 0.05f), hoodTop - 0.27f, zFront);
    Part(body, "Indicator Lens", PrimitiveType::Cube, p.amber, blink, Vector3(0.08f, 0.06f, 0.05f));
    Lamp(body, "Front Indicator", LT::Indicator, engine::LightType::Point, blink + Vector3(0, 0, 0.04f),
         Quaternion::identity, amberLight, 1.4f, 3.0f);
  }
  Slab(body, "Front Weight", p.dark, Vector3(-hoodW * 0.48f, fy - 0.12f, zFront - 0.1f),
       Vector3(hoodW * 0.48f, fy + 0.14f, zFront + 0.12f));
  // Frame rails and axles under the hood.
  Slab(body, "Frame", p.dark, Vector3(-hoodW * 0.36f, fy - 0.16f, rz),
       Vector3(hoodW * 0.36f, hoodBottom + 0.02f, zFront - 0.08f));
  Slab(body, "Front Axle", p.dark, Vector3(-(spec.front.x - fw * 0.5f), fy - 0.06f, fz - 0.07f),
       Vector3(spec.front.x - fw * 0.5f, fy + 0.06f, fz + 0.07f));
  Slab(body, "Rear Axle", p.dark, Vector3(-(spec.rear.x - rw * 0.5f), ry - 0.15f, rz - 0.18f),
       Vector3(spec.rear.x - rw * 0.5f, ry + 0.15f, rz + 0.18f));

  // Cab: painted lower body between the rear wheels, dark glass, four pillars and a roof.
  Slab(body, "Cab Base", p.paint, Vector3(-cabW * 0.5f, ry - 0.05f, cabBack), Vector3(cabW * 0.5f, deck, cabFront));
  Slab(body, "Cab Glass", p.glass, Vector3(-cabW * 0.5f + 0.03f, deck, cabBack + 0.03f),
       Vector3(cabW * 0.5f - 0.03f, roofY, cabFront - 0.03f));
  for (float sx : {-1.0f, 1.0f})
    for (float zz : {cabBack, cabFront})
      Slab(body, "Cab Pillar", p.paint, Vector3(sx * cabW * 0.5f - 0.04f, deck, zz - 0.04f),
           Vector3(sx * cabW * 0.5f + 0.04f, roofY, zz + 0.04f));
  Slab(body, "Cab Roof", p.paint, Vector3(-cabW * 0.5f - 0.08f, roofY, cabBack - 0.1f),
       Vector3(cabW * 0.5f + 0.08f, roofY + 0.1f, cabFront + 0.12f));

  // Rear lamp clusters on the back of the cab base: brake and tail lamp outside, reverse lamp inside,
  // indicator on top.
  for (float s : {-1.0f, 1.0f}) {
    const float x = s * (cabW * 0.5f - 0.1f), y = deck - 0.14f, z = cabBack - 0.02f;
    Part(body, "Brake Lens", PrimitiveType::Cube, p.red, Vector3(x, y, z), Vector3(0.13f, 0.08f, 0.04f));
    Lamp(body, "Brake Lamp", LT::BrakeLight, engine::LightType::Point, Vector3(x, y, z - 0.05f), Quaternion::identity,
         Color(1.0f, 0.07f, 0.04f), 1.6f, 3.5f);
    const float xr = x - s * 0.17f;
    Part(body, "Reverse Lens", PrimitiveType::Cube, p.clear, Vector3(xr, y, z), Vector3(0.1f, 0.08f, 0.04f));
    Lamp(body, "Reverse Lamp", LT::ReverseLight, engine::LightType::Point, Vector3(xr, y, z - 0.05f),
         Quaternion::identity, Color(1.0f, 0.98f, 0.92f), 1.2f, 7.0f);
    Part(body, "Indicator Lens", PrimitiveType::Cube, p.amber, Vector3(x, y + 0.1f, z), Vector3(0.13f, 0.06f, 0.04f));
    Lamp(body, "Rear Indicator", LT::Indicator, engine::LightType::Point, Vector3(x, y + 0.1f, z - 0.05f),
         Quaternion::identity, amberLight, 1.4f, 3.0f);
  }

  // Fenders over the rear tyres: a flat top and two sloped ends.
  for (float s : {-1.0f, 1.0f}) {
    const float x = s * spec.rear.x, w = rw + 0.1f, y = ry + rr + 0.05f, half = rr * 0.5f;
    Part(body, "Fender", PrimitiveType::Cube, p.paint, Vector3(x, y, rz), Vector3(w, 0.05f, 2 * half));
    const float len = rr * 0.6f, k = 0.7071f;
    for (float e : {-1.0f, 1.0f})
      Part(body, "Fender", PrimitiveType::Cube, p.paint,
           Vector3(x, y - k * len * 0.5f, rz + e * (half + k * len * 0.5f)), Vector3(w, 0.05f, len),
           Quaternion::Euler(e * 45.0f, 0, 0));
  }

  // Exhaust stack beside the hood, just ahead of the cab, up past the roof line.
  const float stackX = hoodW * 0.5f - 0.12f, stackZ = cabFront + 0.16f;
  const float stackTop = roofY - 0.05f, stackH = stackTop - hoodTop;
  if (stackH > 0.1f) {
    Part(body, "Exhaust", PrimitiveType::Cylinder, p.metal, Vector3(stackX, hoodTop + stackH * 0.5f, stackZ),
         Vector3(0.1f, stackH * 0.5f, 0.1f));
    Part(body, "Muffler", PrimitiveType::Cylinder, p.metal, Vector3(stackX, hoodTop + 0.18f, stackZ),
         Vector3(0.17f, 0.16f, 0.17f));
    // The outlet at the top of the stack, pointing up: smoke and flames leave from here.
    SceneObject* outlet = SceneObject::Create("Exhaust Outlet", body);
    outlet->setLocalPosition(Vector3(stackX, stackTop + 0.02f, stackZ));
    outlet->setLocalRotation(Quaternion::Euler(-90, 0, 0));
    // The effect templates are registered at start-up; without them the outlet stays clean.
    auto* exhaust = outlet->AddComponent<VMX_Exhaust>();
    auto effect = [outlet](const char* name) -> engine::ParticleSystem* {
      SceneObject* o = engine::Instantiate(engine::Prefabs::Get(name), outlet);
      return o ? o->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
    };
    exhaust->smoke = effect("ExhaustSmoke");
    exhaust->flame = effect("ExhaustFlame");
  }

  // Three-point hitch and drawbar at the back, where implements couple.
  SceneObject* hitch = SceneObject::Create("Hitch", root);
  hitch->setLocalPosition(Vector3(0, 0, zBack));
  const float linkY = std::max(0.3f, ry * 0.55f);
  Part(hitch, "Drawbar", PrimitiveType::Cube, p.dark, Vector3(0, linkY - 0.08f, -0.25f), Vector3(0.12f, 0.08f, 0.6f));
  for (float s : {-1.0f, 1.0f})
    Part(hitch, "Lower Link", PrimitiveType::Cube, p.dark, Vector3(s * 0.36f, linkY, -0.3f),
         Vector3(0.06f, 0.07f, 0.7f), Quaternion::Euler(8, 0, 0));
  Part(hitch, "Top Link", PrimitiveType::Cube, p.dark, Vector3(0, ry + 0.3f, -0.25f), Vector3(0.07f, 0.07f, 0.55f),
       Quaternion::Euler(18, 0, 0));
  Part(hitch, "Hitch Bar", PrimitiveType::Cube, p.dark, Vector3(0, linkY - 0.08f, -0.62f),
       Vector3(0.84f, 0.06f, 0.06f));

  // Where the cab and wheel views sit: the driver's eye in the cab, looking ahead over the hood, and a
  // point low beside and behind the front-left tyre.
  SceneObject* eye = SceneObject::Create("Hood Camera", root);
  eye->setLocalPosition(Vector3(0, deck + 0.62f * glassH, cabZ + 0.1f * cabLen));
  eye->AddComponent<VMX_HoodCamera>();
  SceneObject* low = SceneObject::Create("Wheel Camera", root);
  low->setLocalPosition(Vector3(-(spec.front.x + fw * 0.5f + 0.5f), fy + 0.1f, fz - fr - 0.6f));
  low->AddComponent<VMX_WheelCamera>();

  // Wheels on the models the wheel components pose every frame.
  SceneObject* models = root->Find("Wheel Models");
  if (!models) return;
  const struct {
    const char* name;
    bool rear;
    float side;
  } wheels[4] = {{"FrontLeftWheel", false, -1},
                 {"FrontRightWheel", false, 1},
                 {"RearLeftWheel", true, -1},
                 {"RearRightWheel", true, 1}};
  for (const auto& w : wheels) {
    SceneObject* model = models->FindDeep(w.name);
    if (!model) continue;
    Wheel(model, w.rear ? rr : fr, w.rear ? rw : fw, w.side, w.rear, p);
  }
}

}  // namespace game
