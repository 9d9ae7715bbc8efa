/*
 * Splices lamp lighting into a fragment shader's source and fills the uniform arrays that code
 * reads. The lamp counts are first rounded to slot counts, which size the arrays when the shader
 * text is built and again when the lamps are uploaded. Both steps must therefore get the same two
 * numbers, and the program has to be in use during the upload, because the uniform calls act on
 * the current program.
 */
#include "platform/backend/LampLighting.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/backend/ParticleQueue.h"

namespace engine {

namespace {

// The #if guards leave out arrays of length zero, which GLSL does not allow; with neither kind of
// slot the function still exists and returns black. The fall-off is squared: at 5 m from a lamp of
// range 10, fall is 0.5 and the light is scaled by 0.25. Dividing by at least 1e-4 keeps the
// direction finite for a point right at the lamp.
const char* kChunk = R"(
#if SPOT_SLOTS > 0
uniform vec3 uSpotPos[SPOT_SLOTS];
uniform vec3 uSpotDir[SPOT_SLOTS];
uniform vec3 uSpotColor[SPOT_SLOTS];
uniform vec3 uSpotCone[SPOT_SLOTS];  // cos outer, cos inner, range
#endif
#if POINT_SLOTS > 0
uniform vec3 uPointPos[POINT_SLOTS];
uniform vec4 uPointColor[POINT_SLOTS];  // rgb times intensity, range
#endif

vec3 LampLight(vec3 p, vec3 n) {
  vec3 sum = vec3(0.0);
#if SPOT_SLOTS > 0
  for (int i = 0; i < SPOT_SLOTS; ++i) {
    vec3 d = uSpotPos[i] - p;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float cone = smoothstep(uSpotCone[i].x, uSpotCone[i].y, dot(-l, uSpotDir[i]));
    float fall = clamp(1.0 - dist / uSpotCone[i].z, 0.0, 1.0);
    // Light spreads with distance: bright near the lamp, fading out smoothly at its range.
    sum += uSpotColor[i] * (cone * fall * fall * max(dot(n, l), 0.0));
  }
#endif
#if POINT_SLOTS > 0
  for (int i = 0; i < POINT_SLOTS; ++i) {
    vec3 d = uPointPos[i] - p;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float fall = clamp(1.0 - dist / uPointColor[i].w, 0.0, 1.0);
    sum += uPointColor[i].rgb * (fall * fall * max(dot(n, l), 0.0));
  }
#endif
  return sum;
}
)";

// A spare slot: far away, dark, with a cone and range that keep the sums finite.
constexpr float kFar = 1.0e6f;

}  // namespace

// Three lamps give 4 slots and five give 8. Counts above 8 stay at 8, the size of the arrays in
// Upload.
int LampLighting::Slots(int lamps) {
  if (lamps <= 0) return 0;
  if (lamps <= 2) return 2;
  if (lamps <= 4) return 4;
  return 8;
}

std::string LampLighting::WithLamps(const char* fragmentSource, int spotSlots, int pointSlots) {
  std::string s = fragmentSource;
  // The match is on this exact text, so a source that spells its main differently comes back
  // unchanged, without LampLight. Inserting here rather than at the top keeps a #version line
  // first, as GLSL requires.
  const auto at = s.find("void main()");
  if (at == std::string::npos) return s;
  // The leading newline puts the first #define on a line of its own, whatever precedes main.
  const std::string defines =
      "\n#define SPOT_SLOTS " + std::to_string(spotSlots) + "\n#define POINT_SLOTS " + std::to_string(pointSlots) + "\n";
  s.insert(at, defines + kChunk);
  return s;
}

void LampLighting::Upload(GLProgram& program, const ParticleQueue& lamps, int spotSlots, int pointSlots) {
  // Fixed arrays: the upload runs every frame and must not touch the heap.
  constexpr int kMost = 8;
  // The arrays below hold kMost lamps, so a larger count would write past their ends.
  spotSlots = std::min(spotSlots, kMost);
  pointSlots = std::min(pointSlots, kMost);
  float pos[kMost * 3], dir[kMost * 3], color[kMost * 4], cone[kMost * 3];
  // The stride is the length of the list: lamp 2 with three values fills out[6] to out[8], with
  // four values out[8] to out[11]. This lets color serve as vec3s for spots and vec4s for points.
  auto put = [](float* out, int i, std::initializer_list<float> v) {
    int k = 0;
    for (float f : v) out[i * static_cast<int>(v.size()) + k++] = f;
  };
  for (int i = 0; i < spotSlots; ++i) {
    if (i < static_cast<int>(lamps.spots().size())) {
      const SpotLamp& s = lamps.spots()[i];
      put(pos, i, {s.position.x, s.position.y, s.position.z});
      put(dir, i, {s.direction.x, s.direction.y, s.direction.z});
      put(color, i, {s.color.x, s.color.y, s.color.z});
      put(cone, i, {s.cosOuter, s.cosInner, s.range});
    } else {
      // The outer cosine stays below the inner one because smoothstep is undefined for equal
      // edges, and the range of 1 avoids a division by zero.
      put(pos, i, {kFar, kFar, kFar});
      put(dir, i, {0.0f, -1.0f, 0.0f});
      put(color, i, {0.0f, 0.0f, 0.0f});
      put(cone, i, {0.5f, 0.6f, 1.0f});
    }
  }
  if (spotSlots > 0) {
    glUniform3fv(program.Uniform("uSpotPos"), spotSlots, pos);
    glUniform3fv(program.Uniform("uSpotDir"), spotSlots, dir);
    glUniform3fv(program.Uniform("uSpotColor"), spotSlots, color);
    glUniform3fv(program.Uniform("uSpotCone"), spotSlots, cone);
  }
  // pos and color can be reused here, since glUniform copied the spot values when it was called.
  for (int i = 0; i < pointSlots; ++i) {
    if (i < static_cast<int>(lamps.points().size())) {
      const PointLamp& p = lamps.points()[i];
      put(pos, i, {p.position.x, p.position.y, p.position.z});
      put(color, i, {p.color.x, p.color.y, p.color.z, p.range});
    } else {
      put(pos, i, {kFar, kFar, kFar});
      put(color, i, {0.0f, 0.0f, 0.0f, 1.0f});
    }
  }
  if (pointSlots > 0) {
    glUniform3fv(program.Uniform("uPointPos"), pointSlots, pos);
    glUniform4fv(program.Uniform("uPointColor"), pointSlots, color);
  }
}

}  // namespace engine
