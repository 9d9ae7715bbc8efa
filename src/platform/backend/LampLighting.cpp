#include "platform/backend/LampLighting.h"

#include <string>
#include <vector>

#include "platform/backend/ParticleQueue.h"

namespace engine {

const char* LampLighting::ShaderChunk() {
  return R"(
#define MAX_SPOTS 8
#define MAX_POINTS 8
uniform int uSpotCount;
uniform vec3 uSpotPos[MAX_SPOTS];
uniform vec3 uSpotDir[MAX_SPOTS];
uniform vec3 uSpotColor[MAX_SPOTS];
uniform vec3 uSpotCone[MAX_SPOTS];  // cos outer, cos inner, range
uniform int uPointCount;
uniform vec3 uPointPos[MAX_POINTS];
uniform vec4 uPointColor[MAX_POINTS];  // rgb times intensity, range

vec3 LampLight(vec3 p, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uSpotCount; ++i) {
    vec3 d = uSpotPos[i] - p;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float cone = smoothstep(uSpotCone[i].x, uSpotCone[i].y, dot(-l, uSpotDir[i]));
    float fall = clamp(1.0 - dist / uSpotCone[i].z, 0.0, 1.0);
    // Light spreads with distance: bright near the lamp, fading out smoothly at its range.
    sum += uSpotColor[i] * (cone * fall * fall * max(dot(n, l), 0.0));
  }
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i] - p;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float fall = clamp(1.0 - dist / uPointColor[i].w, 0.0, 1.0);
    sum += uPointColor[i].rgb * (fall * fall * max(dot(n, l), 0.0));
  }
  return sum;
}
)";
}

std::string LampLighting::WithLamps(const char* fragmentSource) {
  std::string s = fragmentSource;
  const auto at = s.find("void main()");
  if (at == std::string::npos) return s;
  s.insert(at, ShaderChunk());
  return s;
}

void LampLighting::Upload(GLProgram& program, const ParticleQueue& lamps) {
  std::vector<float> pos, dir, color, cone;
  for (const SpotLamp& s : lamps.spots()) {
    pos.insert(pos.end(), {s.position.x, s.position.y, s.position.z});
    dir.insert(dir.end(), {s.direction.x, s.direction.y, s.direction.z});
    color.insert(color.end(), {s.color.x, s.color.y, s.color.z});
    cone.insert(cone.end(), {s.cosOuter, s.cosInner, s.range});
  }
  const auto spots = static_cast<GLsizei>(lamps.spots().size());
  glUniform1i(program.Uniform("uSpotCount"), spots);
  if (spots > 0) {
    glUniform3fv(program.Uniform("uSpotPos"), spots, pos.data());
    glUniform3fv(program.Uniform("uSpotDir"), spots, dir.data());
    glUniform3fv(program.Uniform("uSpotColor"), spots, color.data());
    glUniform3fv(program.Uniform("uSpotCone"), spots, cone.data());
  }
  pos.clear();
  color.clear();
  for (const PointLamp& p : lamps.points()) {
    pos.insert(pos.end(), {p.position.x, p.position.y, p.position.z});
    color.insert(color.end(), {p.color.x, p.color.y, p.color.z, p.range});
  }
  const auto points = static_cast<GLsizei>(lamps.points().size());
  glUniform1i(program.Uniform("uPointCount"), points);
  if (points > 0) {
    glUniform3fv(program.Uniform("uPointPos"), points, pos.data());
    glUniform4fv(program.Uniform("uPointColor"), points, color.data());
  }
}

}  // namespace engine
