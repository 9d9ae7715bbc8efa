/*
 * Draws the sprites a ParticleQueue has collected, using one four-corner strip repeated per
 * instance. Init must succeed once before anything is drawn; after that each Draw copies both
 * sprite lists into a shared buffer, sets the camera and light uniforms, and issues up to two
 * instanced calls. The blended list keeps the order the queue gave it, because the result of alpha
 * blending depends on that order. All of it, including destruction, needs the GL context to be
 * current.
 */
#include "platform/backend/ParticleRenderer.h"

#include <algorithm>
#include <cstddef>

#include "platform/backend/ParticleQueue.h"
#include "platform/backend/RenderQueue.h"

namespace engine {

namespace {

// Corners run from -1 to 1, so s is half the sprite's size. A streak reaches its axis plus s each
// way: with size 0.2 and an axis 0.5 long, it is 0.6 from centre to tip and 0.1 to each side. When
// the camera looks straight along the streak the cross product nearly vanishes and cannot be
// normalised, so the camera's right vector stands in.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iAxisLit;
layout(location = 4) in vec4 iExtra;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uLit;
out vec2 vUV;
out vec4 vColor;
out float vHard;
out float vDist;
void main() {
  vec3 p = iPosSize.xyz;
  float s = iPosSize.w * 0.5;
  vec3 axis = iAxisLit.xyz;
  vec3 world;
  if (dot(axis, axis) > 1e-8) {
    // A streak: long along the velocity, as wide as the particle, turned to face the camera.
    vec3 along = normalize(axis);
    vec3 side = cross(along, normalize(uCamPos - p));
    side = dot(side, side) < 1e-6 ? uCamRight : normalize(side);
    world = p + (axis + along * s) * aCorner.y + side * (s * aCorner.x);
  } else {
    world = p + (uCamRight * aCorner.x + uCamUp * aCorner.y) * s;
  }
  vUV = aCorner;
  vColor = vec4(iColor.rgb * mix(vec3(1.0), uLit, iAxisLit.w), iColor.a);
  vHard = iExtra.x;
  vDist = length(uCamPos - world);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Cuts a disc out of the quad, as the corners lie at r = 1.41. Hardness mixes two profiles:
// halfway out, a soft sprite has 0.5 of its opacity while a solid one still has all of it and only
// fades from 0.75 outwards. A glow must lose alpha in fog, because mixing in the fog colour would
// add that colour to the scene once more.
const char* kFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in float vHard;
in float vDist;
uniform int uAdditive;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  float r = length(vUV);
  if (r >= 1.0) discard;
  float soft = 1.0 - r;
  soft = soft * soft * (3.0 - 2.0 * soft);
  float solid = 1.0 - smoothstep(0.75, 1.0, r);
  float a = vColor.a * mix(soft, solid, vHard);
  vec3 c = vColor.rgb;
  if (uFog != 0) {
    float d = vDist * uFogDensity;
    float f = clamp(exp2(-1.442695 * d * d), 0.0, 1.0);
    // Glows fade into fog; dust and smoke take its colour like everything else.
    if (uAdditive != 0) a *= f; else c = mix(uFogColor, c, f);
  }
  fragColor = vec4(c, a);
}
)";

void SetVec3(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }

}  // namespace

// Names still at zero were not created, as when Init failed or was not called.
ParticleRenderer::~ParticleRenderer() {
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (cornerVbo_) glDeleteBuffers(1, &cornerVbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// On a failed build no buffers are made and vao_ stays 0, which Draw takes as a sign to do
// nothing.
bool ParticleRenderer::Init(std::string& error) {
  if (!program_.Build(kVertex, kFragment, error)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &cornerVbo_);
  glGenBuffers(1, &instanceVbo_);
  glBindVertexArray(vao_);
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};  // a strip of two triangles
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // A divisor of 1 moves these attributes on once per sprite instead of once per corner. Their
  // pointers are left to Draw, since the offsets depend on how many blended sprites there are.
  for (GLuint i = 1; i <= 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

int ParticleRenderer::Draw(const ParticleQueue& queue, const ViewInfo& view, const Lighting& lighting) {
  const auto& blended = queue.blended();
  const auto& glowing = queue.glowing();
  if (!view.valid || (blended.empty() && glowing.empty()) || !vao_) return 0;

  // One buffer for both passes, re-specified each frame so the driver never waits on the last one.
  const std::size_t total = blended.size() + glowing.size();
  const auto bytes = static_cast<GLsizeiptr>(total * sizeof(ParticleInstance));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Growing to at least double keeps the size from creeping up frame by frame: at 64 bytes a
  // sprite, going from 100 to 101 sprites raises 6400 bytes to 12800. The capacity does not shrink
  // again.
  if (bytes > capacity_) capacity_ = std::max<GLsizeiptr>(bytes, capacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
  const auto blendedBytes = static_cast<GLsizeiptr>(blended.size() * sizeof(ParticleInstance));
  if (!blended.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, blendedBytes, blended.data());
  // Glowing sprites start right where the blended ones end, which is the offset the second pass
  // uses.
  if (!glowing.empty())
    glBufferSubData(GL_ARRAY_BUFFER, blendedBytes, bytes - blendedBytes, glowing.data());

  program_.Use();
  const Matrix4x4 viewProj = view.projection * view.view;
  // GL_FALSE means no transpose, so m has to be in column-major order.
  glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
  SetVec3(program_.Uniform("uCamPos"), view.position);
  SetVec3(program_.Uniform("uCamRight"), view.rotation * Vector3::right);
  SetVec3(program_.Uniform("uCamUp"), view.rotation * Vector3::up);
  SetVec3(program_.Uniform("uLit"), lighting.ambient + lighting.sun);
  glUniform1i(program_.Uniform("uFog"), lighting.fog ? 1 : 0);
  SetVec3(program_.Uniform("uFogColor"), lighting.fogColor);
  glUniform1f(program_.Uniform("uFogDensity"), std::max(0.0f, lighting.fogDensity));

  glBindVertexArray(vao_);
  glEnable(GL_DEPTH_TEST);
  // Without this, a near sprite's transparent edge would hide sprites drawn after it.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Selects a run of sprites by shifting the attribute pointers, as the plain instanced call
  // starts at instance 0; after 100 blended sprites the glowing run begins at byte 6400.
  // glVertexAttribPointer takes its buffer from the GL_ARRAY_BUFFER binding, so instanceVbo_ must
  // still be bound here.
  auto pass = [&](std::size_t first, std::size_t count) {
    const GLsizei stride = sizeof(ParticleInstance);
    const std::size_t base = first * sizeof(ParticleInstance);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ParticleInstance, color)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ParticleInstance, axis)));
    // The vec4 covers hardness and the three pad floats, of which the shader reads only the first.
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ParticleInstance, hardness)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  };
  int calls = 0;
  if (!blended.empty()) {
    glUniform1i(program_.Uniform("uAdditive"), 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    pass(0, blended.size());
    ++calls;
  }
  if (!glowing.empty()) {
    glUniform1i(program_.Uniform("uAdditive"), 1);
    // The destination factor of one adds light without dimming what is behind, so these sprites
    // need no sorting.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    pass(blended.size(), glowing.size());
    ++calls;
  }
  // Sets fixed values rather than the caller's earlier ones. Depth writes matter most: with the
  // mask left off, a later depth clear would have no effect.
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine
