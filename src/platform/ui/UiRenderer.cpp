/*
 * Walks the object tree under each active root canvas and lets its graphics append to one shared
 * mesh. Build resets the list and counters and hands both to a Builder, so what Visit writes is
 * what drawList() and stats() report. The returned list is the renderer's own storage, overwritten
 * by the next Build.
 */
#include "platform/ui/UiRenderer.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

struct Builder {
  UiMeshBuilder mesh;
  UiRenderer::Stats& stats;

  void Visit(SceneObject* obj, float alpha) {
    if (!obj->activeInHierarchy()) return;
    // alpha is a by-value copy, so a group dims its own subtree and not its siblings: 0.5 inside
    // 0.5 passes on 0.25, or 0.5 when it ignores its parents.
    for (const auto& comp : obj->components())
      if (auto* g = dynamic_cast<CanvasGroup*>(comp.get()); g && g->enabled() && g->alive())
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    // Zero alpha skips this object's graphics but not its children, since a group below may ignore
    // its parents and be visible again.
    if (alpha > 0.0f) {
      for (const auto& comp : obj->components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->isActiveAndEnabled()) continue;
        Color c = g->drawColor();
        c.a *= alpha;
        if (c.a <= 0.5f / 255.0f) continue;  // invisible: a hit area, not a picture
        const RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        mesh.transform = rt->localToScreen();
        mesh.color = Color32(c);
        // The determinant is an area factor: a 2 by 2 scaling gives 4, so scale 2. Mirroring
        // changes only its sign; a collapsed transform gives 0.
        const float scale = std::sqrt(std::fabs(mesh.transform.determinant()));
        if (scale <= 0.0f) continue;
        const std::size_t before = mesh.vertexCount();
        g->Populate(mesh, scale);
        if (mesh.vertexCount() > before) ++stats.graphics;
      }
    }
    for (std::size_t i = 0; i < obj->childCount(); ++i) Visit(obj->GetChild(i), alpha);
  }
};

}  // namespace

UiDrawList& UiRenderer::Build(int screenW, int screenH) {
  InputDevices& in = InputDevices::current();
  // Layout, hit tests and drawing must agree on the screen the canvases scale to.
  if (screenW > 0 && screenH > 0 && (in.screenWidth() != screenW || in.screenHeight() != screenH)) in.SetScreenSize(screenW, screenH);
  list_.Clear();
  stats_ = {};
  Builder b{UiMeshBuilder(list_), stats_};
  Canvas::ActiveRootCanvases(roots_);
  for (Canvas* c : roots_) {
    ++stats_.canvases;
    b.Visit(c->sceneObject(), 1.0f);
  }
  // One texture, no clipping yet: the whole UI is a single command.
  if (!list_.indices.empty()) list_.commands.push_back({0, static_cast<std::uint32_t>(list_.indices.size()), {}});
  stats_.triangles = list_.indices.size() / 3;
  return list_;
}

}  // namespace engine
