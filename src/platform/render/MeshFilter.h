#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace engine {

// Holds the mesh its object's renderer draws. The mesh is shared, never copied behind the caller's
// back: edit a shared primitive only after copying it.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;

  const std::shared_ptr<Mesh>& mesh() const { return sharedMesh; }
  void setMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m); }
};

}  // namespace engine
