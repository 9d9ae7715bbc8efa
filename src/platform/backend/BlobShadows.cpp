/*
 * Darkens the ground under each body with one soft-edged quad, multiplied into the picture already
 * drawn. Init must succeed before Draw, which sets its blend and depth state once, places a quad
 * per body and then sets fixed values again instead of restoring the caller's.
 */
#include "platform/backend/BlobShadows.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The corners come from gl_VertexID, so no vertex buffer is needed: 0 to 3 give (-1,-1), (1,-1),
// (-1,1) and (1,1), in strip order.
const char* kBlobVertex = R"(#version 330 core
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform vec3 uAxisX;  // half-widths along the body's right and forward, lying on its floor
uniform vec3 uAxisZ;
out vec2 vLocal;
void main() {
  vec2 q = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  vLocal = q;
  gl_Position = uViewProj * vec4(uCenter + q.x * uAxisX + q.y * uAxisZ, 1.0);
}
)";

// Outputs a factor, not a colour: at strength 0.4 the centre gives 0.6 and the rim 1.0, which
// leaves the ground unchanged.
const char* kBlobFragment = R"(#version 330 core
in vec2 vLocal;
uniform float uStrength;
out vec4 fragColor;
void main() {
  // A rounded box fading out over its outer half: dark under the body, no visible rim.
  vec2 a = abs(vLocal);
  float d = length(max(a - vec2(0.35), 0.0)) / 0.65;
  float shade = uStrength * (1.0 - smoothstep(0.0, 1.0, d));
  fragColor = vec4(vec3(1.0 - shade), 1.0);
}
)";

}  // namespace

BlobShadows::~BlobShadows() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool BlobShadows::Init(std::string& error) {
  if (!program_.Build(kBlobVertex, kBlobFragment, error)) return false;
  // Holds no attributes, but a core profile context refuses to draw without a bound vertex array.
  glGenVertexArrays(1, &vao_);
  return true;
}

int BlobShadows::Draw(const std::vector<BodyShade>& bodies, const Matrix4x4& viewProj, const Vector3& sunDirection,
                      float strength) {
  if (bodies.empty() || strength <= 0.0f) return 0;
  program_.Use();
  glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
  glUniform1f(program_.Uniform("uStrength"), std::clamp(strength, 0.0f, 1.0f));
  glEnable(GL_BLEND);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);  // multiplies what is there
  // Blobs write no depth, so they cannot hide what is drawn later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the quad towards the viewer in depth, so it does not flicker against the ground it
  // nearly touches.
  glPolygonOffset(-1.0f, -4.0f);
  glBindVertexArray(vao_);
  int calls = 0;
  for (const BodyShade& b : bodies) {
    const Vector3 lo = b.localMin, hi = b.localMax;
    // Wider than the body, as the soft shadow of a high sun is, and pushed a little the way the sun
    // throws it (by a third of the body's height), so it shows beside the wheels, not only under them.
    const float hx = (hi.x - lo.x) * 0.5f * 1.7f, hz = (hi.z - lo.z) * 0.5f * 1.3f;
    // The negated test also rejects NaN sizes, which a plain <= 0 check would let through.
    if (!(hx > 0.0f && hz > 0.0f) || hx > 50.0f || hz > 50.0f) continue;
    Vector3 center = b.body.MultiplyPoint3x4(Vector3((lo.x + hi.x) * 0.5f, lo.y + 0.03f, (lo.z + hi.z) * 0.5f));
    if (sunDirection.y < -0.1f) {
      // A body 1.2 high under a sun with y -0.8 gives 0.4 / 0.8 = 0.5. The check above keeps the
      // divisor over 0.1, and the cap of 1 below limits the shift for a low sun.
      const float reach = std::min(1.5f, (hi.y - lo.y) / 3.0f) / -sunDirection.y;
      center += Vector3(sunDirection.x, 0.0f, sunDirection.z) * std::min(reach, 1.0f);
    }
    const Vector3 ax = b.body.MultiplyVector(Vector3(hx, 0, 0)), az = b.body.MultiplyVector(Vector3(0, 0, hz));
    glUniform3f(program_.Uniform("uCenter"), center.x, center.y, center.z);
    glUniform3f(program_.Uniform("uAxisX"), ax.x, ax.y, ax.z);
    glUniform3f(program_.Uniform("uAxisZ"), az.x, az.y, az.z);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++calls;
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  return calls;
}

}  // namespace engine
