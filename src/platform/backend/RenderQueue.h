#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/backend/SurfaceStyle.h"
#include "platform/backend/TerrainMesher.h"
#include "platform/core/Color.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class World;
class SceneObject;
class Component;
class ParticleSystem;
class Light;
class MeshFilter;
class MeshRenderer;
class Terrain;
class TerrainData;

// One drawn copy of a mesh: where it is and a sphere around it for culling.
struct DrawInstance {
  Matrix4x4 model;
  Vector3 center;  // world-space bounding sphere
  float radius = 0.0f;
};

// Everything drawn with one mesh, one material and one set of shadow flags: one instanced call.
struct DrawBatch {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  std::shared_ptr<TextureImage> texture;  // terrains: blended layer colours
  bool castShadows = true;
  bool receiveShadows = true;
  // Large receivers that lie under everything else (terrains, the track's ground slab): the
  // renderer draws them after the rest so the depth test spares their hidden pixels.
  bool ground = false;
  SurfaceKind surface = SurfaceKind::Plain;  // the procedural detail its surface gets
  std::vector<DrawInstance> instances;
};

// A moving body (a vehicle) with its drawn parts, for the soft patch of shade laid under it when the
// sun's shadow map is off: the box its parts fill, in the body's own axes.
struct BodyShade {
  Matrix4x4 body;              // the body's render pose (rotation and position only)
  Vector3 localMin, localMax;  // its parts' bounds in those axes
};

// The view being drawn, taken from the main camera at its render pose.
struct ViewInfo {
  bool valid = false;  // false: no main camera, only the background is drawn
  Vector3 position;
  Quaternion rotation;
  Matrix4x4 view;        // world to GL eye space
  Matrix4x4 projection;  // GL clip space
  float nearClip = 0.3f, farClip = 1000.0f;
  float fieldOfView = 60.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  float aspect = 1.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color background{0.19f, 0.30f, 0.47f, 1.0f};
  int cullingMask = -1;
};

// The sun: the first directional light in the scene, else a default one.
struct SunInfo {
  bool fromScene = false;
  Vector3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels (world, unit)
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
};

// Walks the active scene once per frame and sorts what it holds into draw batches. No graphics
// calls happen here, so it runs (and is tested) without a window.
class RenderQueue {
 public:
  // alpha is the physics interpolation fraction: bodies that interpolate are drawn between their
  // last two physics poses, and their children with them.
  void Collect(const World& world, float alpha, int pixelWidth, int pixelHeight);

  const ViewInfo& view() const { return view_; }
  const SunInfo& sun() const { return sun_; }
  const std::vector<DrawBatch>& opaque() const { return opaque_; }
  const std::vector<DrawBatch>& transparent() const { return transparent_; }
  std::size_t instanceCount() const { return instanceCount_; }
  // Moving bodies seen this frame that carry drawn parts.
  const std::vector<BodyShade>& bodies() const { return bodies_; }
  // The particle systems and lights on the active objects walked this frame, in walk order (every
  // layer: the particle queue applies the camera's mask itself).
  const std::vector<const ParticleSystem*>& particleSystems() const { return particleSystems_; }
  const std::vector<const Light*>& lights() const { return lights_; }

  // The render pose of an object collected this frame (its world matrix with interpolation).
  // False when the object was not visited (inactive or not in the world).
  bool RenderMatrix(const SceneObject* obj, Matrix4x4& out) const;

 private:
  struct BatchKey {
    const Mesh* mesh;
    const Material* material;
    const TextureImage* texture;
    bool cast, receive;
    bool operator==(const BatchKey&) const = default;
  };
  struct BatchKeyHash {
    std::size_t operator()(const BatchKey& k) const;
  };
  // Open addressing from a hash to an index into a list, kept across frames: clearing it frees
  // nothing, so a steady scene walks without touching the heap. Slots hold index + 1, 0 is empty.
  struct FlatIndex {
    std::vector<std::uint32_t> slots;
    std::size_t used = 0;
    void Clear();
    // The slot where the entry for `hash` lives or belongs; `same(i)` says whether list entry i is
    // the one looked for. Grows (rehashing through `hashOf(i)`) before it gets half full.
    template <class Same, class HashOf>
    std::uint32_t& Find(std::size_t hash, Same&& same, HashOf&& hashOf);
  };
  struct Pose {
    const SceneObject* obj;
    Matrix4x4 world;
  };
  // The surface a material's name asks for, kept while the material is drawn under that name.
  struct NamedSurface {
    std::string name;
    SurfaceKind kind = SurfaceKind::Plain;
    bool seen = false;
  };
  struct TerrainCache {
    std::weak_ptr<TerrainData> data;
    std::uint64_t fingerprint = 0;
    TerrainSurface surface;
    bool seen = false;
  };

  // What a component is to the walk. Whether a dynamic_cast to one of these succeeds depends on the
  // component's class alone, so each class is cast once and remembered by its type_info.
  enum : std::uint8_t {
    kBody = 1,
    kRenderer = 2,
    kFilter = 4,
    kTerrain = 8,
    kParticles = 16,
    kLight = 32,
    kCamera = 64,
  };
  struct ClassKinds {
    const std::type_info* type;
    std::uint8_t kinds;
  };
  // A renderer or terrain met on the walk, batched once the camera (and so the layer mask) is known.
  struct Drawable {
    const SceneObject* obj;
    const MeshRenderer* renderer;
    const MeshFilter* filter;
    const Terrain* terrain;
    Matrix4x4 world;
    int body;
  };
  // The enabled main cameras (and directional lights) on active objects, as the walk meets them:
  // the first met and how many there are.
  struct Pick {
    Component* first = nullptr;
    int count = 0;
    void Note(Component* c) {
      if (!count++) first = c;
    }
  };

  std::uint8_t KindsOf(const Component& c);
  void Visit(const SceneObject* obj, const Matrix4x4& parent, float alpha, int body);
  void NoteViewAndSun(const SceneObject* obj, Component* c, std::uint8_t kinds);
  void NoteViewAndSunBelow(const SceneObject* obj);
  void Add(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
           const std::shared_ptr<TextureImage>& texture, bool cast, bool receive, const Matrix4x4& model, int body);
  std::vector<DrawInstance> FreshInstances();
  const TerrainSurface* SurfaceFor(const std::shared_ptr<TerrainData>& data);
  SurfaceKind SurfaceKindFor(const Material& material);

  ViewInfo view_;
  SunInfo sun_;
  const SceneObject* cameraObject_ = nullptr;
  int cullingMask_ = -1;
  std::vector<DrawBatch> opaque_, transparent_;
  FlatIndex opaqueIndex_, transparentIndex_, poseIndex_;
  std::vector<Pose> poses_;
  std::vector<std::vector<DrawInstance>> spareInstances_;  // last frame's lists, emptied, for reuse
  std::vector<BodyShade> bodies_;
  std::vector<const ParticleSystem*> particleSystems_;
  std::vector<const Light*> lights_;
  std::vector<Matrix4x4> bodyInverse_;  // world to body axes, per entry of bodies_
  std::vector<float> depthScratch_;
  std::vector<ClassKinds> classes_;
  FlatIndex classIndex_;  // kept across frames: a class is cast once for the queue's life
  std::vector<Drawable> drawables_;
  Pick mainCamera_, sunLight_;
  std::unordered_map<const TerrainData*, TerrainCache> terrains_;
  std::unordered_map<const Material*, NamedSurface> surfaces_;
  std::size_t instanceCount_ = 0;
};

}  // namespace engine
