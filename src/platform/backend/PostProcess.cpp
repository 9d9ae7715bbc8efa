#include "platform/backend/PostProcess.h"

namespace engine {

namespace {

// The window as two triangles. Mesa's llvmpipe copies an axis-aligned rectangle of a plain texture
// lookup with its fast span code (about three times quicker than its general shading) when the
// target has no depth buffer and the texture is 8-bit BGRA; one oversized triangle misses that.
const char* kScreenVertex = R"(#version 330 core
out vec2 vUV;
void main() {
  int i = gl_VertexID;
  vec2 p = vec2((i == 1 || i == 2 || i == 4) ? 1.0 : -1.0, (i == 2 || i == 4 || i == 5) ? 1.0 : -1.0);
  vUV = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A plain lookup, alpha and all (the window keeps no alpha to show): llvmpipe's fast copy swaps red
// and blue when the shader rebuilds the colour from .rgb and a constant alpha.
const char* kCopyFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUV); }
)";

// FXAA after Lottes' console variant: the luma of four diagonal neighbours gives the edge's
// direction, two or four taps along it blend the step away. Flat areas (most of a frame) leave after
// the first five taps.
const char* kFxaaFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one source pixel in UV units
out vec4 fragColor;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
  vec3 rgbM = texture(uScene, vUV).rgb;
  float lumaNW = dot(texture(uScene, vUV + vec2(-0.5, -0.5) * uTexel).rgb, kLuma);
  float lumaNE = dot(texture(uScene, vUV + vec2(0.5, -0.5) * uTexel).rgb, kLuma);
  float lumaSW = dot(texture(uScene, vUV + vec2(-0.5, 0.5) * uTexel).rgb, kLuma);
  float lumaSE = dot(texture(uScene, vUV + vec2(0.5, 0.5) * uTexel).rgb, kLuma);
  float lumaM = dot(rgbM, kLuma);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
  if (lumaMax - lumaMin < max(0.04, lumaMax * 0.125)) {
    fragColor = vec4(rgbM, 1.0);
    return;
  }
  vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
  float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 / 8.0), 1.0 / 128.0);
  float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 rgbA = 0.5 * (texture(uScene, vUV + dir * (1.0 / 3.0 - 0.5)).rgb +
                     texture(uScene, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(uScene, vUV - dir * 0.5).rgb + texture(uScene, vUV + dir * 0.5).rgb);
  float lumaB = dot(rgbB, kLuma);
  fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB, 1.0);
}
)";

}  // namespace

PostProcess::~PostProcess() {
  Release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void PostProcess::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool PostProcess::Init(std::string& error) {
  if (!copy_.Build(kScreenVertex, kCopyFragment, error)) return false;
  if (!fxaa_.Build(kScreenVertex, kFxaaFragment, error)) return false;
  glGenVertexArrays(1, &vao_);
  return true;
}

bool PostProcess::Begin(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!fbo_ || width != width_ || height != height_) {
    Release();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    // Unsized RGBA given as BGRA bytes: the driver keeps the texels in BGRA order, the layout of
    // the window, which a software renderer's fast copy needs.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      Release();
      return false;
    }
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  return true;
}

void PostProcess::Present(int windowWidth, int windowHeight, bool fxaa) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  GLProgram& p = fxaa ? fxaa_ : copy_;
  p.Use();
  glUniform1i(p.Uniform("uScene"), 0);
  if (fxaa) glUniform2f(p.Uniform("uTexel"), 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  // A software renderer takes its fast copy only for screen tiles that nothing else is drawn into
  // in the same batch of work: send the copy off on its own, before the UI goes on top.
  glFlush();
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

}  // namespace engine
