#include "platform/backend/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/backend/GLMeshCache.h"
#include "platform/backend/GLProgram.h"
#include "platform/backend/BlobShadows.h"
#include "platform/backend/LampLighting.h"
#include "platform/backend/MipChain.h"
#include "platform/backend/ParticleQueue.h"
#include "platform/backend/ParticleRenderer.h"
#include "platform/backend/PostProcess.h"
#include "platform/backend/RenderQuality.h"
#include "platform/backend/RenderScaleGovernor.h"
#include "platform/backend/RenderQueue.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"

namespace engine {

namespace {

// --- shaders ---------------------------------------------------------------------------------------
// World space stays in the engine's left-handed axes; only the view matrix flips z for GL.

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uToLight;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 wp = model * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  vWorldPos = wp.xyz;
  vNormal = n;
  vUV = aUV;
  vColor = aColor;
  // Sampling the shadow map a little off the surface keeps lit faces free of self-shadow acne; faces
  // the sun grazes (the cab's sides, the bonnet at a low sun) need the most, as one shadow texel
  // spans the most depth there.
  float grazing = 1.0 - clamp(dot(n, uToLight), 0.0, 1.0);
  vShadowPos = uLightViewProj * vec4(wp.xyz + n * (uNormalOffset * (0.5 + 1.5 * grazing)), 1.0);
  gl_Position = uViewProj * wp;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadowPos;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uSpecular;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowDistance;
uniform vec2 uShadowTexel;  // one shadow-map texel in map units
#ifdef GROUND_DETAIL
uniform sampler2D uDetail;    // tiling noise: r fine grain, g broad patches
uniform vec4 uDetailAmp;      // grain, patches, rows, wet puddles
uniform vec4 uDetailTint;     // a hue the patches drift to (rgb) and how far (a)
uniform float uDetailGreen;   // 1: the drift follows how green the base is (blended terrain layers)
#endif
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

// Each lookup's linear filter already blends the four nearest depth tests; the higher levels add
// taps around it (a 3x3 or 4x4 texel footprint) for softer edges without stair steps.
float ShadowFactor() {
#if SHADOW_TAPS == 0
  return 1.0;  // no shadow map this frame: no lookup code at all
#else
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
#if SHADOW_TAPS >= 9
  float s = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z));
  return s * (1.0 / 9.0);
#elif SHADOW_TAPS >= 4
  vec2 o = uShadowTexel * 0.75;
  return 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) +
                 texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z)));
#else
  return texture(uShadowMap, p);
#endif
#endif
}

#ifdef GROUND_DETAIL
// Grain, patches and rows on ground surfaces from two lookups of a small tiling noise; the mean of
// every factor is 1, so from afar (where the mip chain averages the noise) the colour is the
// material's own. Only faces looking up get it: the sides of a crop bed stay plain.
vec3 GroundDetail(vec3 base, vec3 n, inout float spec) {
  vec2 p = vWorldPos.xz;
  float fine = texture(uDetail, p * 0.37).r;    // a tile every 2.7 m, grains of 8 cm
#if GROUND_DETAIL >= 2
  float broad = texture(uDetail, p * 0.021).g;  // a tile every 48 m, patches of 12 m
#else
  float broad = 0.5;  // grain only: one lookup
#endif
  float row = 0.5 + 0.5 * sin(vWorldPos.x * 12.566 + fine * 1.5);  // crop rows every 0.5 m
  vec3 c = base * ((1.0 + uDetailAmp.x * (fine - 0.5)) * (1.0 + uDetailAmp.y * (broad - 0.5)) *
                   (1.0 + uDetailAmp.z * (row - 0.5)));
  float green = clamp((base.g - max(base.r, base.b)) * 6.0, 0.0, 1.0);
  c = mix(c, c * uDetailTint.rgb, uDetailTint.a * broad * mix(1.0, green, uDetailGreen));
  float wet = uDetailAmp.w * smoothstep(0.5, 0.72, broad);
  c *= 1.0 - 0.4 * wet;
  spec = mix(spec, 0.55, wet);
  return mix(base, c, clamp(n.y * 2.5 - 1.2, 0.0, 1.0));
}
#endif

void main() {
  vec4 base = uColor * vColor;
#ifdef TEXTURED
  // A build of its own: a software rasteriser runs both sides of a branch, so a lookup behind a
  // uniform test would still cost every untextured pixel.
  base *= texture(uTexture, vUV);
#endif
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float specular = uSpecular;
#ifdef GROUND_DETAIL
  base.rgb = GroundDetail(base.rgb, n, specular);
#endif
  float ndl = max(dot(n, uToLight), 0.0);
  float dist = length(uCameraPos - vWorldPos);
  float shadow = 1.0;
#if SHADOW_TAPS > 0
  if (uShadows != 0 && ndl > 0.0) {
    // Fade out towards the end of the shadowed range instead of stopping at a visible line.
    shadow = mix(ShadowFactor(), 1.0, clamp((dist - 0.75 * uShadowDistance) / (0.25 * uShadowDistance), 0.0, 1.0));
  }
#endif
  // Sky light from above, a little bounce from the ground below.
  vec3 ambient = uAmbient * mix(0.55, 1.0, n.y * 0.5 + 0.5);
#ifdef NO_HIGHLIGHTS
  float highlight = 0.0;  // the lowest levels: matte paint, a third less work per pixel
#else
  vec3 toEye = normalize(uCameraPos - vWorldPos);
  vec3 h = normalize(toEye + uToLight);
  // x^32 by squaring: a tight highlight without pow().
  float highlight = max(dot(n, h), 0.0);
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= highlight;
  highlight *= ndl > 0.0 ? specular : 0.0;
#endif
  vec3 c = base.rgb * (ambient + uLightColor * ndl * shadow) + uLightColor * highlight * shadow;
  c += base.rgb * LampLight(vWorldPos, n);
  if (uFog != 0) {
    float d = dist * uFogDensity;
    c = mix(uFogColor, c, clamp(exp2(-1.442695 * d * d), 0.0, 1.0));
  }
  fragColor = vec4(c, base.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
}
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kSkyVertex = R"(#version 330 core
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vDir;
void main() {
  // One triangle over the whole screen, at the far plane.
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vDir = uForward + p.x * uRight + p.y * uUp;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDir);
  // Square roots and squarings instead of pow(): the sky covers a third of the screen, and a
  // software rasteriser pays for every transcendental on every pixel.
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, sqrt(d.y)) : mix(uHorizon, uBottom, sqrt(sqrt(-d.y)));
  float s = max(dot(d, uToSun), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float s256 = s16 * s16;
  s256 *= s256;
  s256 *= s256;
  c += uSunColor * (s256 * s256 * 2.0 + s16 * 0.12);
  fragColor = vec4(c, 1.0);
}
)";

// --- math helpers ----------------------------------------------------------------------------------

struct InstanceData {
  float model[16];
  float normal[9];
};

// Normals go through the inverse transpose; the cofactor matrix is that up to a positive scale
// (normalised in the shader), with the sign of the determinant keeping mirrored objects right.
void FillInstance(const Matrix4x4& m, InstanceData& out) {
  std::copy(m.m, m.m + 16, out.model);
  const Vector3 a(m.m[0], m.m[1], m.m[2]), b(m.m[4], m.m[5], m.m[6]), c(m.m[8], m.m[9], m.m[10]);
  Vector3 n0 = Vector3::Cross(b, c), n1 = Vector3::Cross(c, a), n2 = Vector3::Cross(a, b);
  const float det = Vector3::Dot(a, n0);
  if (det < 0.0f) {
    n0 = -n0;
    n1 = -n1;
    n2 = -n2;
  }
  const float v[9] = {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z};
  std::copy(v, v + 9, out.normal);
}

struct Plane {
  float a, b, c, d;
};

// The six clip planes of a view-projection matrix, in world space (normals pointing inwards).
void FrustumPlanes(const Matrix4x4& vp, Plane out[6]) {
  const Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
  const Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    const float len = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z);
    const float inv = len > 0 ? 1.0f / len : 0.0f;
    out[i] = {p[i].x * inv, p[i].y * inv, p[i].z * inv, p[i].w * inv};
  }
}

bool SphereVisible(const Plane planes[6], const Vector3& c, float r) {
  for (int i = 0; i < 6; ++i)
    if (planes[i].a * c.x + planes[i].b * c.y + planes[i].c * c.z + planes[i].d < -r) return false;
  return true;
}

// A light-space box around the part of the view that shows shadows: the view frustum cut at the
// shadow distance, bounded in the sun's space, so the map's texels go only where the camera looks
// (a low camera looking along the ground gets a long thin box, not the sphere around it). The box
// grows in whole metres and its corner sits on whole shadow-map texels, so the texel size holds
// while the camera turns a little and shadows do not shimmer as it moves.
struct ShadowBox {
  Matrix4x4 viewProj;
  Vector3 center;  // world; the middle of the box
  Quaternion lightRot;
  float halfX = 0, halfY = 0, halfZ = 0;  // light space, metres (z towards the sun's travel)
  float texelWorld = 0, depth = 0;
};

ShadowBox FitShadowBox(const ViewInfo& view, const Vector3& lightDir, float shadowDistance, int mapSize) {
  ShadowBox box;
  const Vector3 fwd = view.rotation * Vector3::forward, right = view.rotation * Vector3::right,
                up = view.rotation * Vector3::up;
  const float n = view.nearClip, f = std::max(n + 0.1f, std::min(view.farClip, shadowDistance));
  float hyN, hyF;  // half heights of the near and far cut
  if (view.orthographic) {
    hyN = hyF = view.orthographicSize;
  } else {
    const float t = std::tan(Mathf::Clamp(view.fieldOfView, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
    hyN = n * t;
    hyF = f * t;
  }
  const Quaternion rot =
      Quaternion::LookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vector3::forward : Vector3::up);
  const Quaternion toLight = Quaternion::Inverse(rot);
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    const float d = (i & 4) ? f : n, hy = (i & 4) ? hyF : hyN, hx = hy * view.aspect;
    const Vector3 corner = view.position + fwd * d + right * ((i & 1) ? hx : -hx) + up * ((i & 2) ? hy : -hy);
    const Vector3 ls = toLight * corner;
    lo = {std::min(lo.x, ls.x), std::min(lo.y, ls.y), std::min(lo.z, ls.z)};
    hi = {std::max(hi.x, ls.x), std::max(hi.y, ls.y), std::max(hi.z, ls.z)};
  }
  // Whole metres, one spare: the snapped corner moves by up to a texel and the filter reads one more.
  const float sizeX = std::ceil(hi.x - lo.x) + 1.0f, sizeY = std::ceil(hi.y - lo.y) + 1.0f;
  const float texelX = sizeX / static_cast<float>(mapSize), texelY = sizeY / static_cast<float>(mapSize);
  const float x0 = std::floor(lo.x / texelX) * texelX, y0 = std::floor(lo.y / texelY) * texelY;
  box.halfX = 0.5f * sizeX;
  box.halfY = 0.5f * sizeY;
  box.halfZ = 0.5f * (hi.z - lo.z);
  const Vector3 mid{x0 + box.halfX, y0 + box.halfY, 0.5f * (lo.z + hi.z)};
  // Casters up to this far towards the sun still throw into the box.
  const float back = box.halfZ + 150.0f;
  const Vector3 eye = rot * Vector3(mid.x, mid.y, mid.z - back);
  box.viewProj = Matrix4x4::Ortho(-box.halfX, box.halfX, -box.halfY, box.halfY, 0.0f, back + box.halfZ) *
                 Matrix4x4::WorldToCamera(eye, rot);
  box.center = rot * mid;
  box.lightRot = rot;
  box.texelWorld = std::max(texelX, texelY);
  box.depth = back + box.halfZ;
  return box;
}

bool InShadowBox(const ShadowBox& box, const Vector3& c, float r) {
  const Vector3 ls = Quaternion::Inverse(box.lightRot) * (c - box.center);
  return std::fabs(ls.x) <= box.halfX + r && std::fabs(ls.y) <= box.halfY + r && ls.z <= box.halfZ + r;
}

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The 3D view's side at a render scale: at least one pixel.
int ScaledSize(int size, float scale) { return std::max(1, static_cast<int>(std::lround(size * scale))); }

// The ground detail's strength per surface kind: grain, patches, rows, wet puddles; the patches'
// hue drift and whether it follows the base colour's green.
struct DetailLook {
  float fine, broad, rows, wet;
  Vector3 tint;
  float tintAmount, followGreen;
};

DetailLook LookOf(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::Asphalt:
      return {0.34f, 0.16f, 0.0f, 0.0f, {0.96f, 0.97f, 1.0f}, 0.0f, 0.0f};
    case SurfaceKind::Soil:
      return {0.55f, 0.3f, 0.0f, 0.0f, {0.78f, 0.7f, 0.62f}, 0.35f, 0.0f};
    case SurfaceKind::Grass:
      return {0.6f, 0.25f, 0.0f, 0.0f, {1.18f, 1.06f, 0.58f}, 0.55f, 0.0f};
    case SurfaceKind::Mud:
      return {0.4f, 0.2f, 0.0f, 1.0f, {0.85f, 0.8f, 0.74f}, 0.3f, 0.0f};
    case SurfaceKind::Crop:
      return {0.3f, 0.14f, 0.34f, 0.0f, {1.1f, 1.02f, 0.7f}, 0.3f, 0.0f};
    case SurfaceKind::Terrain:
      return {0.5f, 0.24f, 0.0f, 0.0f, {1.16f, 1.05f, 0.6f}, 0.55f, 1.0f};
    case SurfaceKind::Plain:
      break;
  }
  return {0.0f, 0.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f};
}

// A tiling value noise for the ground detail, 256 texels a side: red fine grain (32 and 64 cells a
// tile), green broad patches (4 and 8 cells). Deterministic, so every run looks the same.
std::vector<std::uint8_t> DetailNoise(int size) {
  auto lattice = [](int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
  };
  auto noise = [&](float u, float v, int cells, int seed) {
    const float x = u * cells, y = v * cells;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return lattice(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  };
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      const float fine = 0.6f * noise(u, v, 32, 1) + 0.4f * noise(u, v, 64, 2);
      const float broad = 0.65f * noise(u, v, 4, 3) + 0.35f * noise(u, v, 8, 4);
      // Stretch the octave sum back over the whole range (sums of noise bunch up around the middle).
      auto spread = [](float f) { return std::clamp(0.5f + (f - 0.5f) * 1.8f, 0.0f, 1.0f); };
      const std::size_t k = (static_cast<std::size_t>(y) * size + x) * 2;
      out[k] = static_cast<std::uint8_t>(std::lround(spread(fine) * 255.0f));
      out[k + 1] = static_cast<std::uint8_t>(std::lround(spread(broad) * 255.0f));
    }
  return out;
}

void SetVec3(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }

}  // namespace

struct SceneRenderer::Impl {
  RenderQueue queue;
  ParticleQueue particleQueue;  // particles and lamps: drawn by ParticleRenderer, lit by LampLighting
  ParticleRenderer particles;
  GLMeshCache meshes;
  PostProcess post;
  BlobShadows blobs;
  RenderScaleGovernor governor;
  GLProgram depth, sky;
  // The lit shader per variant: lamp slots (spot * 16 + point), shadow taps and ground detail. Built
  // when first needed; null where the build failed.
  std::map<int, std::unique_ptr<GLProgram>> litPrograms;
  std::string rendererName;
  bool automaticQuality = false;  // the level was picked here: the 3D scale follows the frame budget
  int governedLevel = -1;
  std::chrono::steady_clock::time_point lastDraw{};

  static int LitKey(int spotSlots, int pointSlots, int taps, int detail, bool highlights, bool textured) {
    return (((spotSlots * 16 + pointSlots) * 64 + taps * 4 + detail) * 2 + (highlights ? 1 : 0)) * 2 +
           (textured ? 1 : 0);
  }
  static std::string Defines(int taps, int detail, bool highlights, bool textured) {
    std::string d = "#define SHADOW_TAPS " + std::to_string(taps) + "\n";
    if (textured) d += "#define TEXTURED 1\n";
    if (detail > 0) d += "#define GROUND_DETAIL " + std::to_string(detail) + "\n";
    if (!highlights) d += "#define NO_HIGHLIGHTS 1\n";
    return d;
  }
  GLProgram* LitFor(int spotSlots, int pointSlots, int taps, int detail, bool highlights, bool textured) {
    auto [it, fresh] = litPrograms.try_emplace(LitKey(spotSlots, pointSlots, taps, detail, highlights, textured));
    if (fresh) {
      auto program = std::make_unique<GLProgram>();
      std::string error;
      std::string source = LampLighting::WithLamps(kLitFragment, spotSlots, pointSlots);
      source.insert(source.find('\n') + 1, Defines(taps, detail, highlights, textured));
      if (program->Build(kLitVertex, source.c_str(), error))
        it->second = std::move(program);
      else
        Log::Error("lit shader variant off: " + error);  // once per variant; a plainer one draws instead
    }
    if (it->second) return it->second.get();
    if (detail) return LitFor(spotSlots, pointSlots, taps, 0, highlights, textured);
    if (spotSlots || pointSlots) return LitFor(0, 0, taps, 0, highlights, textured);
    return taps != 0 ? LitFor(0, 0, 0, 0, highlights, textured) : nullptr;
  }
  GLuint instanceVbo = 0;
  GLsizeiptr instanceCapacity = 0;
  GLuint skyVao = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint detailTex = 0;
  GLuint warmTex = 0;  // stands in for a material's texture while warming up
  int shadowSize = 0;
  long long frame = 0;

  // What the CPU part of a frame worked out for its GL part.
  struct FramePlan {
    RenderQualityProfile qp;
    float scale = 1.0f;
    int viewW = 1, viewH = 1;
    bool shadows = false, blobShade = false, sunUp = false;
    ShadowBox box;
    Matrix4x4 viewProj;
  };
  FramePlan plan;
  // A 3D view drawn off screen and sent off, not yet put on the window (pipelined frames).
  bool viewWaiting = false;
  bool waitingOffscreen = false, waitingFxaa = false;

  struct Range {
    std::size_t first = 0, count = 0;
  };
  std::vector<InstanceData> instances;
  std::vector<Range> mainRanges, shadowRanges, transparentRanges;

  ~Impl() {
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (skyVao) glDeleteVertexArrays(1, &skyVao);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (detailTex) glDeleteTextures(1, &detailTex);
    if (warmTex) glDeleteTextures(1, &warmTex);
  }

  // A software renderer compiles a pixel routine for each program and state the first time a draw
  // uses them, several milliseconds each. Drawing once with every pair the frames of this level use
  // (triangles with no area; the sky and the view's copy cut to one pixel) does that now, before a
  // scene loads, instead of in the scene's first frame. Nearly free on a GPU.
  void WarmUp(const RenderQualityProfile& qp, int width, int height) {
    const int viewW = ScaledSize(width, qp.renderScale), viewH = ScaledSize(height, qp.renderScale);
    if (!post.Begin(viewW, viewH)) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    if (!warmTex) {
      const std::uint8_t white[4] = {255, 255, 255, 255};
      glGenTextures(1, &warmTex);
      glBindTexture(GL_TEXTURE_2D, warmTex);
      GLMeshCache::UploadMaterialTexture(1, 1, white);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // No attribute arrays and no matrices set: every vertex lands on one point.
    glBindVertexArray(skyVao);
    const bool shadows = qp.shadowMapSize > 0 && EnsureShadowMap(qp.shadowMapSize);
    if (shadows) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
      glEnable(GL_POLYGON_OFFSET_FILL);
      depth.Use();
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glDisable(GL_POLYGON_OFFSET_FILL);
      post.Begin(viewW, viewH);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, detailTex);
    glActiveTexture(GL_TEXTURE0);
    const int taps = shadows ? qp.shadowTaps : 0;
    for (const GLenum depthFunc : {GL_LEQUAL, GL_LESS}) {  // objects, then the ground
      glDepthFunc(depthFunc);
      for (const int detail : {0, qp.groundDetail})
        for (const bool textured : {false, true}) {
          GLProgram* lit = LitFor(0, 0, taps, detail, qp.highlights, textured);
          if (!lit) continue;
          lit->Use();
          glUniform1i(lit->Uniform("uTexture"), 0);
          glUniform1i(lit->Uniform("uShadowMap"), 1);
          glUniform1i(lit->Uniform("uDetail"), 2);
          glBindTexture(GL_TEXTURE_2D, textured ? warmTex : 0);
          glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glDepthFunc(GL_LEQUAL);
    if (qp.blobShadows) {
      BodyShade none;
      none.localMin = Vector3(0.0f, 0.0f, 0.0f);
      none.localMax = Vector3(1e-4f, 0.0f, 1e-4f);
      blobs.Draw({none}, Matrix4x4::identity, Vector3(0.0f, -1.0f, 0.0f), 0.5f);
    }
    sky.Use();
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    post.Present(width, height, qp.fxaa && qp.renderScale >= 1.0f);
    glDisable(GL_SCISSOR_TEST);  // Present sent it all off: the renderer's threads finish it meanwhile
  }

  void MakeDetailTexture() {
    constexpr int kSize = 256;
    const std::vector<std::uint8_t> pixels = DetailNoise(kSize);
    glGenTextures(1, &detailTex);
    glBindTexture(GL_TEXTURE_2D, detailTex);
    UploadMipChain(GL_RG8, GL_RG, kSize, kSize, 2, pixels.data());
    // Nearest mip level, linear within it: the cheapest filter that does not sparkle in the distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  bool EnsureShadowMap(int size) {
    if (size == shadowSize && shadowFbo) return true;
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    shadowFbo = shadowTex = 0;
    shadowSize = 0;
    if (size <= 0) return false;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!ok) {
      glDeleteFramebuffers(1, &shadowFbo);
      glDeleteTextures(1, &shadowTex);
      shadowFbo = shadowTex = 0;
      return false;
    }
    shadowSize = size;
    return true;
  }

  // Points the per-instance attributes of the bound VAO at a range of the instance buffer.
  void BindInstances(std::size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const GLsizei stride = sizeof(InstanceData);
    const std::size_t base = first * sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(VertexSlot::Model + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
    for (GLuint i = 0; i < 3; ++i)
      glVertexAttribPointer(
          VertexSlot::NormalMatrix + i, 3, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(base + offsetof(InstanceData, normal) + i * 3 * sizeof(float)));
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

const RenderQueue& SceneRenderer::queue() const { return impl_->queue; }
const std::string& SceneRenderer::glRenderer() const { return impl_->rendererName; }

bool SceneRenderer::Init(std::string& error) {
  Impl& I = *impl_;
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  I.rendererName = name ? name : "";
  // The lit shader of the current level without lamps, plain and with ground detail, so the first
  // frame does not wait for them; the lamp builds follow when lamps first light the view.
  {
    auto program = std::make_unique<GLProgram>();
    std::string source = LampLighting::WithLamps(kLitFragment, 0, 0);
    source.insert(source.find('\n') + 1, Impl::Defines(0, 0, true, false));
    if (!program->Build(kLitVertex, source.c_str(), error)) return false;
    I.litPrograms[Impl::LitKey(0, 0, 0, 0, true, false)] = std::move(program);
  }
  if (!I.particles.Init(error)) return false;
  if (!I.depth.Build(kDepthVertex, kDepthFragment, error)) return false;
  if (!I.sky.Build(kSkyVertex, kSkyFragment, error)) return false;
  if (!I.post.Init(error)) return false;
  if (!I.blobs.Init(error)) return false;
  glGenBuffers(1, &I.instanceVbo);
  glGenVertexArrays(1, &I.skyVao);
  I.MakeDetailTexture();
  return true;
}

int SceneRenderer::ChooseQuality(int requested) {
  Impl& I = *impl_;
  const int count = Application::qualityLevelCount();
  I.automaticQuality = requested < 0;
  const int level = I.automaticQuality ? PickQualityLevel(I.rendererName) : std::clamp(requested, 0, count - 1);
  Application::SetQualityLevel(level);
  I.governedLevel = -1;
  // The level's lit shaders without lamps, so the first frame does not wait for their builds.
  const RenderQualityProfile qp = QualityProfile(level);
  const int taps = qp.shadowMapSize > 0 ? qp.shadowTaps : 0;
  I.LitFor(0, 0, taps, 0, qp.highlights, false);
  if (qp.groundDetail > 0) I.LitFor(0, 0, taps, qp.groundDetail, qp.highlights, false);
  FinishPendingFrame();  // the warm-up draws into the off-screen view
  I.WarmUp(qp, width_, height_);
  Log::Info(std::string("render quality: ") + Application::qualityLevelName(level) + " (level " +
            std::to_string(level) + " of 0-" + std::to_string(count - 1) + ", " +
            (I.automaticQuality ? "picked for " : "chosen; renderer ") + I.rendererName +
            (I.automaticQuality ? "; the 3D resolution follows the frame budget)" : ")"));
  return level;
}

void SceneRenderer::SetTargetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void SceneRenderer::FrameBegin() {
  // Game code reading screen-space positions this frame sees the window's size. The camera list is
  // built only when something could have changed, so a steady frame makes no list.
  const World* world = World::current();
  const std::size_t components = world ? world->componentCount() : 0;
  if (world == sizedWorld_ && components == sizedComponents_ && width_ == sizedW_ && height_ == sizedH_) return;
  for (Camera* c : Camera::allCameras()) c->SetPixelSize(width_, height_);
  sizedWorld_ = world;
  sizedComponents_ = components;
  sizedW_ = width_;
  sizedH_ = height_;
}

void SceneRenderer::Render() {
  const World* world = World::current();
  if (!world) return;
  const PhysicsWorld* physics = PhysicsWorld::current();
  const float alpha = physics ? physics->interpolationAlpha() : 1.0f;
  if (!finisher_) {
    Draw(*world, alpha);
    return;
  }
  // The scene walk runs while the last frame is still being rasterised; only then is that frame
  // shown and this one's 3D view queued, to be rasterised while the game runs the next frame.
  Prepare(*world, alpha);
  FinishPendingFrame();
  const auto t1 = std::chrono::steady_clock::now();
  SubmitView();
  glFlush();
  // The drawing of this frame only, not the finish of the last one.
  stats_.drawMs =
      std::chrono::duration<double, std::milli>((prepared_ - collected_) + (std::chrono::steady_clock::now() - t1))
          .count();
}

void SceneRenderer::SetFrameFinisher(std::function<void()> finish) {
  if (!finish) FinishPendingFrame();
  finisher_ = std::move(finish);
}

bool SceneRenderer::CopyWaitingView() {
  Impl& I = *impl_;
  if (!I.viewWaiting) return false;
  I.viewWaiting = false;
  if (I.waitingOffscreen) {
    I.post.Present(width_, height_, I.waitingFxaa);
    ++stats_.drawCalls;
  }
  return true;
}

bool SceneRenderer::FinishPendingFrame() {
  if (!CopyWaitingView()) return false;
  if (finisher_) finisher_();
  return true;
}

void SceneRenderer::Draw(const World& world, float interpolationAlpha) {
  FinishPendingFrame();  // it would be drawn over
  Prepare(world, interpolationAlpha);
  SubmitView();
  CopyWaitingView();
  if (finishEachFrame_) glFinish();
  stats_.drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - collected_).count();
}

void SceneRenderer::Prepare(const World& world, float interpolationAlpha) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  Impl& I = *impl_;
  Impl::FramePlan& plan = I.plan;

  // --- quality and resolution ---
  const int level = Application::GetQualityLevel();
  const RenderQualityProfile qp = QualityProfile(level);
  if (level != I.governedLevel) {
    I.governor.Reset(qp.renderScale, qp.minRenderScale);
    I.governedLevel = level;
    I.lastDraw = {};
  } else if (I.automaticQuality && I.lastDraw != Clock::time_point{}) {
    // The whole last frame (game, drawing, present) against the 60 Hz budget, or the game's own cap.
    const int target = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    I.governor.Update(std::chrono::duration<double, std::milli>(t0 - I.lastDraw).count(), 1000.0 / target);
  }
  I.lastDraw = t0;
  const float scale = I.automaticQuality ? I.governor.scale() : qp.renderScale;
  plan.qp = qp;
  plan.scale = scale;
  plan.viewW = ScaledSize(width_, scale);
  plan.viewH = ScaledSize(height_, scale);

  RenderQueue& q = I.queue;
  q.Collect(world, interpolationAlpha, width_, height_);
  const auto t1 = Clock::now();
  collected_ = t1;
  stats_ = RenderStats{};
  stats_.qualityLevel = level;
  stats_.renderScale = scale;
  stats_.collectMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  I.particleQueue.Collect(world, q);
  stats_.particles = static_cast<int>(I.particleQueue.blended().size() + I.particleQueue.glowing().size());
  stats_.particleMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();

  const ViewInfo& view = q.view();
  const SunInfo& sun = q.sun();
  const int mapSize = qp.shadowMapSize;
  const float shadowDistance = std::max(1.0f, qp.shadowDistance);
  plan.sunUp = view.valid && sun.shadows && sun.intensity > 0.0f;
  plan.shadows = plan.sunUp && mapSize > 0 && I.EnsureShadowMap(mapSize);
  plan.blobShade = view.valid && qp.blobShadows && !plan.shadows;
  plan.box = ShadowBox{};
  if (plan.shadows) plan.box = FitShadowBox(view, sun.direction, shadowDistance, mapSize);
  stats_.shadowMap = plan.shadows ? mapSize : 0;
  const bool shadows = plan.shadows;
  const ShadowBox& box = plan.box;

  // --- instance data: one buffer for every pass ---
  I.instances.clear();
  I.mainRanges.assign(q.opaque().size(), {});
  I.shadowRanges.assign(q.opaque().size(), {});
  I.transparentRanges.assign(q.transparent().size(), {});
  Plane planes[6];
  plan.viewProj = view.projection * view.view;
  if (view.valid) FrustumPlanes(plan.viewProj, planes);
  auto append = [&](const DrawBatch& b, Impl::Range& r, auto&& keep) {
    r.first = I.instances.size();
    for (const DrawInstance& inst : b.instances) {
      if (!keep(inst)) continue;
      FillInstance(inst.model, I.instances.emplace_back());
    }
    r.count = I.instances.size() - r.first;
  };
  if (view.valid) {
    for (std::size_t i = 0; i < q.opaque().size(); ++i) {
      const DrawBatch& b = q.opaque()[i];
      append(b, I.mainRanges[i], [&](const DrawInstance& d) { return SphereVisible(planes, d.center, d.radius); });
      stats_.instances += static_cast<int>(I.mainRanges[i].count);
      stats_.culled += static_cast<int>(b.instances.size() - I.mainRanges[i].count);
      if (shadows && b.castShadows)
        append(b, I.shadowRanges[i], [&](const DrawInstance& d) { return InShadowBox(box, d.center, d.radius); });
    }
    for (std::size_t i = 0; i < q.transparent().size(); ++i) {
      append(q.transparent()[i], I.transparentRanges[i],
             [&](const DrawInstance& d) { return SphereVisible(planes, d.center, d.radius); });
      stats_.instances += static_cast<int>(I.transparentRanges[i].count);
    }
  }
  prepared_ = Clock::now();
}

void SceneRenderer::SubmitView() {
  using Clock = std::chrono::steady_clock;
  Impl& I = *impl_;
  const Impl::FramePlan& plan = I.plan;
  const RenderQueue& q = I.queue;
  const RenderQualityProfile& qp = plan.qp;
  const ViewInfo& view = q.view();
  const SunInfo& sun = q.sun();
  const bool shadows = plan.shadows;
  const ShadowBox& box = plan.box;
  const Matrix4x4& viewProj = plan.viewProj;
  const float shadowDistance = std::max(1.0f, qp.shadowDistance);

  glBindBuffer(GL_ARRAY_BUFFER, I.instanceVbo);
  const auto bytes = static_cast<GLsizeiptr>(I.instances.size() * sizeof(InstanceData));
  if (bytes > I.instanceCapacity) I.instanceCapacity = std::max<GLsizeiptr>(bytes, I.instanceCapacity * 2);
  // Fresh storage every frame, so the driver never waits for last frame's draws to finish with it.
  glBufferData(GL_ARRAY_BUFFER, I.instanceCapacity, nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, I.instances.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the engine winds front faces clockwise; the view keeps x and y as seen
  glDisable(GL_BLEND);

  // --- shadow pass ---
  if (shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
    glViewport(0, 0, I.shadowSize, I.shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Slope-scaled bias: steep casters (the cab's sides seen from the sun) are pushed back the most.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    I.depth.Use();
    glUniformMatrix4fv(I.depth.Uniform("uLightViewProj"), 1, GL_FALSE, box.viewProj.m);
    for (std::size_t i = 0; i < q.opaque().size(); ++i) {
      const Impl::Range& r = I.shadowRanges[i];
      if (r.count == 0) continue;
      const GLMeshCache::GpuMesh* gm = I.meshes.Get(q.opaque()[i].mesh);
      if (!gm) continue;
      glBindVertexArray(gm->vao);
      I.BindInstances(r.first);
      glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(r.count));
      ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // --- camera pass: always off screen, where the view has its depth buffer (the window has none) ---
  const bool offscreen = I.post.Begin(plan.viewW, plan.viewH);
  if (!offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    stats_.renderScale = 1.0f;
  }
  const auto& skybox = RenderSettings::skybox;
  const bool drawSky = view.valid && skybox && view.clearFlags == CameraClearFlags::Skybox;
  const Color clear = drawSky ? skybox->horizonColor : view.background;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Vector3 toSun = -sun.direction;
  const Vector3 sunLight = Rgb(sun.color) * sun.intensity;
  if (view.valid) {
    const int spotSlots = LampLighting::Slots(static_cast<int>(I.particleQueue.spots().size()));
    const int pointSlots = LampLighting::Slots(static_cast<int>(I.particleQueue.points().size()));
    // The frame's uniforms go to each variant the first time this frame draws with it.
    GLProgram* prepared[8] = {};
    GLProgram* current = nullptr;
    auto use = [&](bool detail, bool textured) -> GLProgram* {
      GLProgram* lit = I.LitFor(spotSlots, pointSlots, shadows ? qp.shadowTaps : 0, detail ? qp.groundDetail : 0,
                                qp.highlights, textured);
      if (!lit) return nullptr;
      if (lit == current) return lit;
      current = lit;
      lit->Use();
      for (GLProgram* p : prepared)
        if (p == lit) return lit;
      for (GLProgram*& p : prepared)
        if (!p) {
          p = lit;
          break;
        }
      glUniformMatrix4fv(lit->Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
      glUniformMatrix4fv(lit->Uniform("uLightViewProj"), 1, GL_FALSE, box.viewProj.m);
      glUniform1f(lit->Uniform("uNormalOffset"), shadows ? box.texelWorld * 1.5f : 0.0f);
      glUniform2f(lit->Uniform("uShadowTexel"), shadows ? 1.0f / static_cast<float>(I.shadowSize) : 0.0f,
                  shadows ? 1.0f / static_cast<float>(I.shadowSize) : 0.0f);
      SetVec3(lit->Uniform("uToLight"), toSun);
      SetVec3(lit->Uniform("uLightColor"), sunLight);
      SetVec3(lit->Uniform("uAmbient"), Rgb(RenderSettings::ambientLight));
      SetVec3(lit->Uniform("uCameraPos"), view.position);
      glUniform1i(lit->Uniform("uFog"), RenderSettings::fog ? 1 : 0);
      SetVec3(lit->Uniform("uFogColor"), Rgb(RenderSettings::fogColor));
      glUniform1f(lit->Uniform("uFogDensity"), std::max(0.0f, RenderSettings::fogDensity));
      glUniform1i(lit->Uniform("uTexture"), 0);
      glUniform1i(lit->Uniform("uShadowMap"), 1);
      glUniform1i(lit->Uniform("uDetail"), 2);
      glUniform1f(lit->Uniform("uShadowDistance"), shadowDistance);
      if (spotSlots || pointSlots) LampLighting::Upload(*lit, I.particleQueue, spotSlots, pointSlots);
      return lit;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? I.shadowTex : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, I.detailTex);
    glActiveTexture(GL_TEXTURE0);

    auto drawBatch = [&](const DrawBatch& b, const Impl::Range& r) {
      if (r.count == 0) return;
      const GLMeshCache::GpuMesh* gm = I.meshes.Get(b.mesh);
      if (!gm) return;
      const bool detail = b.surface != SurfaceKind::Plain;
      const GLuint tex = b.texture ? I.meshes.Texture(b.texture) : 0;
      GLProgram* lit = use(detail, tex != 0);
      if (!lit) return;
      const Color c = b.material->color;
      glUniform4f(lit->Uniform("uColor"), c.r, c.g, c.b, c.a);
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform1i(lit->Uniform("uShadows"), shadows && b.receiveShadows ? 1 : 0);
      // Ground stays matte; painted parts get a little sheen.
      glUniform1f(lit->Uniform("uSpecular"), b.texture || b.ground || detail ? 0.0f : 0.18f);
      if (detail && qp.groundDetail > 0) {
        const DetailLook look = LookOf(b.surface);
        glUniform4f(lit->Uniform("uDetailAmp"), look.fine, look.broad, look.rows, look.wet);
        glUniform4f(lit->Uniform("uDetailTint"), look.tint.x, look.tint.y, look.tint.z, look.tintAmount);
        glUniform1f(lit->Uniform("uDetailGreen"), look.followGreen);
      }
      glBindVertexArray(gm->vao);
      I.BindInstances(r.first);
      glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(r.count));
      ++stats_.drawCalls;
      ++stats_.batches;
    };
    // Everything standing on the ground first, then the ground with a strict test: the pixels the
    // tractor and the props cover are never lit twice.
    // A software renderer shades the vertices of a draw in this thread and starts rasterising only
    // what has been sent off: the objects go in three parts (by vertices shaded) and the ground on
    // its own, so its threads fill the first parts while this one works through the rest.
    constexpr int kParts = 3;
    auto shading = [&](std::size_t i) {
      const DrawBatch& b = q.opaque()[i];
      return b.mesh ? static_cast<double>(b.mesh->vertices().size()) * static_cast<double>(I.mainRanges[i].count) : 0.0;
    };
    double total = 0.0, sent = 0.0;
    for (std::size_t i = 0; i < q.opaque().size(); ++i)
      if (!q.opaque()[i].ground) total += shading(i);
    int part = 1;
    for (std::size_t i = 0; i < q.opaque().size(); ++i) {
      if (q.opaque()[i].ground) continue;
      drawBatch(q.opaque()[i], I.mainRanges[i]);
      sent += shading(i);
      if (part < kParts && sent >= total * part / kParts) {
        glFlush();
        ++part;
      }
    }
    glFlush();
    glDepthFunc(GL_LESS);
    for (std::size_t i = 0; i < q.opaque().size(); ++i)
      if (q.opaque()[i].ground) drawBatch(q.opaque()[i], I.mainRanges[i]);
    glDepthFunc(GL_LEQUAL);

    if (plan.blobShade && plan.sunUp) stats_.drawCalls += I.blobs.Draw(q.bodies(), viewProj, sun.direction, 0.55f * std::min(1.0f, sun.intensity));

    if (drawSky) {
      I.sky.Use();
      current = nullptr;
      const Vector3 fwd = view.rotation * Vector3::forward, right = view.rotation * Vector3::right,
                    up = view.rotation * Vector3::up;
      float hx = 0.0f, hy = 0.0f;
      if (!view.orthographic) {
        hy = std::tan(Mathf::Clamp(view.fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        hx = hy * view.aspect;
      }
      SetVec3(I.sky.Uniform("uForward"), fwd);
      SetVec3(I.sky.Uniform("uRight"), right * hx);
      SetVec3(I.sky.Uniform("uUp"), up * hy);
      SetVec3(I.sky.Uniform("uTop"), Rgb(skybox->topColor));
      SetVec3(I.sky.Uniform("uHorizon"), Rgb(skybox->horizonColor));
      SetVec3(I.sky.Uniform("uBottom"), Rgb(skybox->bottomColor));
      SetVec3(I.sky.Uniform("uToSun"), toSun);
      SetVec3(I.sky.Uniform("uSunColor"), sunLight * (sun.fromScene ? 1.0f : 0.0f));
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(I.skyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      glEnable(GL_CULL_FACE);
    }

    if (!q.transparent().empty()) {
      current = nullptr;
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      // Marks lie right on the ground: pull them towards the camera so they win the depth test.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -4.0f);
      for (std::size_t i = 0; i < q.transparent().size(); ++i) drawBatch(q.transparent()[i], I.transparentRanges[i]);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDisable(GL_BLEND);
    }

    // Dust, smoke, sparks, rain and lamp glows over the finished scene.
    const auto p0 = Clock::now();
    ParticleRenderer::Lighting lighting;
    lighting.ambient = Rgb(RenderSettings::ambientLight);
    lighting.sun = sunLight * 0.6f;  // sprites have no normal: about half of them faces the sun
    lighting.fog = RenderSettings::fog;
    lighting.fogColor = Rgb(RenderSettings::fogColor);
    lighting.fogDensity = RenderSettings::fogDensity;
    stats_.drawCalls += I.particles.Draw(I.particleQueue, view, lighting);
    stats_.particleMs += std::chrono::duration<double, std::milli>(Clock::now() - p0).count();
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (++I.frame % 300 == 0) I.meshes.Sweep();
  // The view waits for its copy to the window (FXAA only where the view is the window's size).
  I.viewWaiting = true;
  I.waitingOffscreen = offscreen;
  I.waitingFxaa = qp.fxaa && plan.viewW == width_ && plan.viewH == height_;
}

}  // namespace engine
