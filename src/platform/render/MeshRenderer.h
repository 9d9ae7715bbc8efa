#pragma once

#include "platform/render/Renderer.h"

namespace engine {

// Draws the mesh of the MeshFilter on the same object with its materials.
class MeshRenderer : public Renderer {
 public:
  // The mesh's own bounds (none without a filter or mesh).
  Bounds localBounds() const override;

 protected:
  bool hasGeometry() const override;
};

}  // namespace engine
