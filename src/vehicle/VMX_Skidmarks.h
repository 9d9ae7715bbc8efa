#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Vector3.h"

namespace engine {
class Mesh;
}

namespace game {

// One skid-mark strip renderer: a ring of sections, each the cross-line of a tyre track at one point.
// A wheel adds a point per physics step and gets back the section's index, which it hands in with its
// next point so the two are joined by a quad. The mesh is rebuilt in the late tick of any frame that
// added sections. One renderer serves one ground material.
class VMX_Skidmarks : public engine::Component {
 public:
  struct Section {
    engine::Vector3 position;   // already raised by groundOffset
    engine::Vector3 normal;
    engine::Vector3 side;       // unit vector across the travel direction
    engine::Vector3 left;       // edge points
    engine::Vector3 right;
    float intensity = 0.0f;     // 0..1, the opacity of the mark
    int lastIndex = -1;         // the section it joins, -1 at the start of a strip
    std::uint64_t serial = 0;   // running mark number + 1 (0: never written)
    std::uint64_t lastSerial = 0;  // serial of the joined section when it was joined
  };

  // --- editor-set values -----------------------------------------------------------------------
  int maxMarks = 1024;          ///< sections kept before the oldest is reused, 1..65536
  float minDistance = 0.1f;     ///< squared distance below which a new point is skipped (m^2), >= 0
  float groundOffset = 0.02f;   ///< lift along the normal, against z-fighting (m), 0..0.5
  engine::Color markColor{0.1f, 0.08f, 0.06f, 1.0f};  ///< vertex colour; alpha comes from the intensity

  // Adds a point of a track of the given width. Returns the new section's index, the previous index
  // when the point is too close to it, or -1 for a refused point (negative intensity, zero position
  // or zero normal).
  int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity, float width,
                  int lastIndex);
  // Forgets every section and empties the mesh.
  void Clean();

  // --- state -----------------------------------------------------------------------------------
  const std::vector<Section>& sections() const { return sections_; }
  std::uint64_t markCount() const { return markCount_; }
  bool updated() const { return updated_; }
  // The strip mesh (a quad per joined section, vertex alpha from the intensity).
  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }
  int segmentCount() const { return segments_; }
  // Rebuilds the mesh now (the late tick does it when sections were added).
  void RebuildMesh();

  void Awake() override;
  void LateUpdate() override;

 private:
  void EnsureRing();
  bool Joined(const Section& s) const;

  std::vector<Section> sections_;
  std::uint64_t markCount_ = 0;
  bool updated_ = false;
  int segments_ = 0;
  std::shared_ptr<engine::Mesh> mesh_;
};

}  // namespace game
