/*
 * Looks up the object's MeshFilter on every call, so a swapped mesh shows at once and no pointer
 * can go stale.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"

namespace engine {

bool MeshRenderer::hasGeometry() const {
  const MeshFilter* f = GetComponent<MeshFilter>();
  return f && f->sharedMesh;
}

Bounds MeshRenderer::localBounds() const {
  const MeshFilter* f = GetComponent<MeshFilter>();
  return f && f->sharedMesh ? f->sharedMesh->bounds() : Bounds{};
}

}  // namespace engine
