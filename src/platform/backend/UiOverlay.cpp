#include "platform/backend/UiOverlay.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "platform/backend/AtlasUploadPlan.h"
#include "platform/backend/GLProgram.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiAtlas.h"

namespace engine {

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uPixelToClip;
uniform float uRowsScale;  // atlas rows / texture rows: the texture holds only the atlas's top rows
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = vec2(aUV.x, aUV.y * uRowsScale);
  vColor = aColor;
  // Screen pixels, bottom-left origin, straight to clip space.
  gl_Position = vec4(aPos * uPixelToClip - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = texture(uAtlas, vUV) * vColor; }
)";

// Room for the next few frames' growth, so the buffers are not reallocated every frame.
GLsizeiptr Grown(GLsizeiptr need, GLsizeiptr have) {
  if (need <= have) return have;
  GLsizeiptr n = std::max<GLsizeiptr>(have, 64 * 1024);
  while (n < need) n *= 2;
  return n;
}

}  // namespace

struct UiOverlay::Impl {
  GLProgram program;
  GLint pixelToClip = -1, rowsScale = -1;
  GLuint vao = 0, vbo = 0, ebo = 0, texture = 0;
  GLuint samplers[2] = {0, 0};  // [0] filtered, [1] nearest
  GLsizeiptr vboBytes = 0, eboBytes = 0;
  int texW = 0, texH = 0;  // texture storage: the atlas's top texH rows
  AtlasUploadPlan plan;

  ~Impl() {
    if (samplers[0]) glDeleteSamplers(2, samplers);
    if (texture) glDeleteTextures(1, &texture);
    if (ebo) glDeleteBuffers(1, &ebo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }

  // One draw with each sampler, invisible (clear and scissored to a pixel), at start-up: a software
  // renderer builds its shader variants then rather than in the game's first frame. The texture
  // gets its first storage here too.
  void WarmUp() {
    const UiAtlas& atlas = UiAtlas::Shared();
    texW = atlas.width();
    texH = AtlasUploadPlan::TextureRows(0, atlas.height());
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texW, texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const UiVertex corner[3] = {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}};
    glBindVertexArray(vao);
    Stream(GL_ARRAY_BUFFER, vbo, vboBytes, corner, sizeof corner);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EnterDrawState(viewport[2], viewport[3], 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport[0], viewport[1], 1, 1);
    for (GLuint sampler : samplers) {
      glBindSampler(0, sampler);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SCISSOR_TEST);
    LeaveDrawState();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

  // Orphans the buffer's storage (grown as needed) and fills its start: the driver hands over fresh
  // storage instead of waiting for last frame's draws.
  static void Stream(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
    glBindBuffer(target, buffer);
    capacity = Grown(bytes, capacity);
    glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, bytes, data);
  }

  // The state the UI draws with (no depth, no culling, straight-alpha blending), its program and
  // uniforms for a target of w x h pixels and the atlas texture bound.
  void EnterDrawState(int w, int h, float rows) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program.Use();
    glUniform2f(pixelToClip, 2.0f / static_cast<float>(std::max(1, w)), 2.0f / static_cast<float>(std::max(1, h)));
    glUniform1f(rowsScale, rows);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
  }

  // Back to what the scene renderer expects at the start of its frame.
  void LeaveDrawState() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
  }

  // Sends what changed in the atlas; returns the bytes sent.
  std::size_t UploadAtlas(UiAtlas& atlas) {
    const AtlasUploadPlan::Step step = plan.Plan(atlas);
    const int used = std::clamp(atlas.usedHeight(), 0, atlas.height());
    bool grow = texW != atlas.width() || texH < used;
    if (step.kind == AtlasUploadPlan::Kind::None && !grow) return 0;
    if (step.kind == AtlasUploadPlan::Kind::Region && step.rect.y + step.rect.height > texH) grow = true;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::uint8_t* pixels = atlas.pixels().data();
    std::size_t bytes = 0;
    if (step.kind == AtlasUploadPlan::Kind::Full || grow) {
      // Storage for the atlas's top rows only, pixels only for the rows that hold something: the
      // rows below are never sampled before a later upload sends them.
      if (grow) {
        texW = atlas.width();
        texH = AtlasUploadPlan::TextureRows(used, atlas.height());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texW, texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      }
      if (used > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texW, used, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
      bytes = static_cast<std::size_t>(texW) * used * 4;
    } else {
      // Rows are the atlas's own (row 0 on top = texture row 0, v counts down), so no flip.
      const AtlasDirtyRect& r = step.rect;
      glPixelStorei(GL_UNPACK_ROW_LENGTH, atlas.width());
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      bytes = static_cast<std::size_t>(r.width) * r.height * 4;
    }
    plan.Done(atlas);
    return bytes;
  }
};

UiOverlay::UiOverlay() : impl_(std::make_unique<Impl>()) {}
UiOverlay::~UiOverlay() = default;

bool UiOverlay::Init(std::string& error) {
  Impl& I = *impl_;
  if (!I.program.Build(kUiVertex, kUiFragment, error)) return false;
  I.pixelToClip = I.program.Uniform("uPixelToClip");
  I.rowsScale = I.program.Uniform("uRowsScale");
  I.program.Use();
  glUniform1i(I.program.Uniform("uAtlas"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &I.vao);
  glGenBuffers(1, &I.vbo);
  glGenBuffers(1, &I.ebo);
  glBindVertexArray(I.vao);
  glBindBuffer(GL_ARRAY_BUFFER, I.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.ebo);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glGenTextures(1, &I.texture);
  glBindTexture(GL_TEXTURE_2D, I.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // No mipmaps: glyphs and sprites are rasterised at their screen size. Linear filtering keeps
  // rotated needles and stretched art smooth; texel-for-pixel runs sample nearest, which looks the
  // same there and costs a software renderer a fraction.
  glGenSamplers(2, I.samplers);
  for (int k = 0; k < 2; ++k) {
    const GLint filter = k == 1 ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(I.samplers[k], GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(I.samplers[k], GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(I.samplers[k], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(I.samplers[k], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  I.plan.Invalidate();
  I.WarmUp();
  if (glGetError() != GL_NO_ERROR) {
    error = "the UI's GL objects could not be made";
    return false;
  }
  return true;
}

void UiOverlay::SetTargetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // A list still waiting to be drawn holds places in the atlas as it is: it changes after that draw.
  if (!waiting_) ApplyTargetSize();
}

void UiOverlay::ApplyTargetSize() {
  if (width_ == drawnWidth_ && height_ == drawnHeight_) return;
  UiAtlas& atlas = UiAtlas::Shared();
  // Sprites asked for without a size are rasterised at the canvas's scale; sprites drawn for another
  // window size are drawn again at the new one (glyphs follow the canvas scale by themselves).
  atlas.SetSpriteScale(Canvas::ScaleFactorFor(static_cast<float>(width_), static_cast<float>(height_)));
  if (drawnWidth_ > 0 && atlas.spriteCount() > 0) atlas.Clear();
  drawnWidth_ = width_;
  drawnHeight_ = height_;
}

void UiOverlay::Render() {
  if (!enabled_) return;
  if (!deferSubmit_) {
    Draw();
    return;
  }
  // The submit figures stay those of the list drawn earlier in this frame (by the frame's finish).
  Build();
  waiting_ = true;
}

void UiOverlay::SubmitBuilt() {
  if (!waiting_) return;
  Submit();
  waiting_ = false;
  ApplyTargetSize();
}

void UiOverlay::Draw() {
  Build();
  Submit();
  waiting_ = false;
}

void UiOverlay::Build() {
  using Clock = std::chrono::steady_clock;
  waiting_ = false;  // a list never drawn is dropped
  ApplyTargetSize();
  // Build writes the build's figures, Submit the submit's.
  const auto t0 = Clock::now();
  UiDrawList& list = builder_.Build(width_, height_);
  UiAtlas& atlas = UiAtlas::Shared();
  stats_.trimmedPixels = trimQuads_ ? trimmer_.Trim(list, atlas) : 0.0;
  stats_.exactTriangles = nearestWhereExact_ ? runs_.Split(list, atlas) : 0;
  stats_.buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  stats_.vertices = list.vertices.size();
  stats_.triangles = list.indices.size() / 3;
  builtWidth_ = width_;
  builtHeight_ = height_;
}

void UiOverlay::Submit() {
  using Clock = std::chrono::steady_clock;
  Impl& I = *impl_;
  const UiDrawList& list = builder_.drawList();
  UiAtlas& atlas = UiAtlas::Shared();
  stats_.submitMs = stats_.uploadMs = 0.0;
  stats_.uploadBytes = 0;
  stats_.drawCalls = 0;
  if (list.commands.empty() || list.vertices.empty()) return;
  const int width = builtWidth_, height = builtHeight_;
  const auto t1 = Clock::now();

  // The atlas grows while building (new glyphs), so it goes up after Build.
  stats_.uploadBytes = I.UploadAtlas(atlas);
  const auto tUpload = Clock::now();
  stats_.uploadMs = std::chrono::duration<double, std::milli>(tUpload - t1).count();

  glBindVertexArray(I.vao);
  I.Stream(GL_ARRAY_BUFFER, I.vbo, I.vboBytes, list.vertices.data(),
           static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)));
  I.Stream(GL_ELEMENT_ARRAY_BUFFER, I.ebo, I.eboBytes, list.indices.data(),
           static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)));

  glViewport(0, 0, width, height);
  I.EnterDrawState(width, height, static_cast<float>(atlas.height()) / static_cast<float>(std::max(1, I.texH)));

  bool scissor = false;
  int sampler = -1;
  for (const UiDrawCmd& cmd : list.commands) {
    if (cmd.indexCount == 0) continue;
    if (const int want = cmd.texelExact ? 1 : 0; want != sampler) {
      glBindSampler(0, I.samplers[want]);
      sampler = want;
    }
    if (cmd.clip.width > 0) {
      // Held to the frame; a clip wholly outside it draws nothing.
      const int x0 = std::clamp(cmd.clip.x, 0, width), y0 = std::clamp(cmd.clip.y, 0, height);
      const int x1 = std::clamp(cmd.clip.x + cmd.clip.width, 0, width);
      const int y1 = std::clamp(cmd.clip.y + cmd.clip.height, 0, height);
      if (x1 <= x0 || y1 <= y0) continue;
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(x0, y0, x1 - x0, y1 - y0);
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(cmd.firstIndex) * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  I.LeaveDrawState();
  if (finishEachFrame_) glFinish();
  stats_.submitMs = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
}

}  // namespace engine
