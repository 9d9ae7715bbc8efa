/*
 * Generates the basic shapes in code and creates scene objects that show them. Each Make function
 * fills a Builder from quads, lathed profiles, discs or a grid, and Finish turns the result into a
 * Mesh. The public accessors build their shape on first request and hand out that same mesh
 * afterwards, so users of a shape share it.
 */
#include "platform/render/PrimitiveMesh.h"

#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 16;     // pole to pole on a sphere

// Collects one shape and serves once: Finish moves the arrays out. Several parts can go into one
// builder, because indices come from Add or are offset by the vertices already there.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;

  // Appends to all three arrays together, so normals and uv always match the vertex count, and
  // returns the new vertex's index.
  int Add(const Vector3& p, const Vector3& normal, const Vector2& tex) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(tex);
    return static_cast<int>(v.size()) - 1;
  }

  // A rectangle facing `normal`, spanning 2*hu along u and 2*hv along Cross(u, normal), which is
  // the pair that winds clockwise seen from the front.
  void AddQuad(const Vector3& c, const Vector3& normal, const Vector3& u, float hu, float hv) {
    // For normal back and u right, w is up: a, b, d, e are then bottom left, top left, top right
    // and bottom right as seen from the front. u and normal must be perpendicular unit vectors for
    // the size to hold.
    const Vector3 w = Vector3::Cross(u, normal);
    const int a = Add(c - u * hu - w * hv, normal, {0, 0});
    const int b = Add(c - u * hu + w * hv, normal, {0, 1});
    const int d = Add(c + u * hu + w * hv, normal, {1, 1});
    const int e = Add(c + u * hu - w * hv, normal, {1, 0});
    t.insert(t.end(), {a, b, d, a, d, e});
  }

  // A surface of revolution about y from a bottom-to-top profile of (radius, y) points with their
  // normals in the (radial, y) plane.
  struct ProfilePoint {
    float r, y, nr, ny;
  };
  void AddLathe(const std::vector<ProfilePoint>& profile) {
    // The profile must not be empty. Its end heights set the texture's v range, 0 at the bottom
    // and 1 at the top.
    const float y0 = profile.front().y, y1 = profile.back().y;
    const int base = static_cast<int>(v.size());
    const int cols = kSegments + 1;  // the seam is doubled so the texture wraps once
    for (const ProfilePoint& p : profile) {
      for (int j = 0; j <= kSegments; ++j) {
        const float a = 2.0f * Mathf::PI * j / kSegments;
        const float c = std::cos(a), s = std::sin(a);
        Add({p.r * c, p.y, p.r * s}, Vector3(p.nr * c, p.ny, p.nr * s).normalized(),
            {static_cast<float>(j) / kSegments, y1 > y0 ? (p.y - y0) / (y1 - y0) : 0.0f});
      }
    }
    for (int i = 0; i + 1 < static_cast<int>(profile.size()); ++i) {
      for (int j = 0; j < kSegments; ++j) {
        // Each ring takes cols = 25 vertices. With base 0, the first cell has lo0 = 0, lo1 = 1,
        // up0 = 25 and up1 = 26, giving triangles 0, 25, 26 and 0, 26, 1.
        const int lo0 = base + i * cols + j, lo1 = lo0 + 1, up0 = lo0 + cols, up1 = up0 + 1;
        t.insert(t.end(), {lo0, up0, up1, lo0, up1, lo1});
      }
    }
  }

  // A flat disc at height y facing up (top) or down.
  void AddDisc(float r, float y, bool top) {
    // The disc gets vertices of its own rather than reusing a lathe's rim, so its flat normal
    // leaves a hard edge.
    const Vector3 normal = top ? Vector3::up : Vector3::down;
    const int centre = Add({0, y, 0}, normal, {0.5f, 0.5f});
    const int first = static_cast<int>(v.size());
    for (int j = 0; j <= kSegments; ++j) {
      const float a = 2.0f * Mathf::PI * j / kSegments;
      const float c = std::cos(a), s = std::sin(a);
      Add({r * c, y, r * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < kSegments; ++j) {
      // The rim runs from +x towards +z; the top reverses that order so that both discs wind
      // clockwise seen from outside.
      if (top)
        t.insert(t.end(), {centre, first + j + 1, first + j});
      else
        t.insert(t.end(), {centre, first + j, first + j + 1});
    }
  }

  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>(name);
    // Vertices go in before triangles, because setTriangles refuses indices beyond the current
    // vertex count.
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUV(std::move(uv));
    m->setTriangles(std::move(t));
    return m;
  }
};

// Ring points of a half sphere of radius r centred at height cy, from latitude a0 to a1 (radians).
void AppendArc(std::vector<Builder::ProfilePoint>& out, float r, float cy, float a0, float a1, int steps) {
  // Both ends are included, so this adds steps + 1 points. The cosine and sine serve as the normal
  // too, as it points straight out from the arc's centre.
  for (int i = 0; i <= steps; ++i) {
    const float a = a0 + (a1 - a0) * i / steps;
    const float c = std::cos(a), s = std::sin(a);
    out.push_back({r * c, cy + r * s, c, s});
  }
}

std::shared_ptr<Mesh> MakeBox() {
  Builder b;
  // Each face adds four vertices, 24 in all, so every corner carries a separate normal per face
  // and the edges stay sharp.
  b.AddQuad({0.5f, 0, 0}, Vector3::right, Vector3::forward, 0.5f, 0.5f);
  b.AddQuad({-0.5f, 0, 0}, Vector3::left, Vector3::back, 0.5f, 0.5f);
  b.AddQuad({0, 0.5f, 0}, Vector3::up, Vector3::right, 0.5f, 0.5f);
  b.AddQuad({0, -0.5f, 0}, Vector3::down, Vector3::right, 0.5f, 0.5f);
  b.AddQuad({0, 0, 0.5f}, Vector3::forward, Vector3::left, 0.5f, 0.5f);
  b.AddQuad({0, 0, -0.5f}, Vector3::back, Vector3::right, 0.5f, 0.5f);
  return b.Finish("Cube");
}

std::shared_ptr<Mesh> MakeSphere() {
  std::vector<Builder::ProfilePoint> p;
  // Pole to pole in 16 steps of 11.25 degrees gives 17 rings. The end rings shrink to the poles
  // but keep 25 vertices each, so the texture has its own u per column there.
  AppendArc(p, 0.5f, 0.0f, -0.5f * Mathf::PI, 0.5f * Mathf::PI, kRings);
  Builder b;
  b.AddLathe(p);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> MakeCylinder() {
  Builder b;
  // Two points make a straight wall from y = -1 to 1, its normals purely radial.
  b.AddLathe({{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}});
  b.AddDisc(0.5f, 1.0f, true);
  b.AddDisc(0.5f, -1.0f, false);
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> MakeCapsule() {
  std::vector<Builder::ProfilePoint> p;
  // Half spheres of radius 0.5 centred at y = -0.5 and 0.5 give a total height of 2. Both equator
  // rings are kept, and the lathe's cells between them form the straight part.
  AppendArc(p, 0.5f, -0.5f, -0.5f * Mathf::PI, 0.0f, kRings / 2);
  AppendArc(p, 0.5f, 0.5f, 0.0f, 0.5f * Mathf::PI, kRings / 2);  // its first ring closes the straight part
  Builder b;
  b.AddLathe(p);
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> MakePlane() {
  constexpr int kCells = 10;
  Builder b;
  // 11 x 11 vertices one unit apart, from -5 to 5 on x and z.
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i)
      b.Add({-5.0f + i, 0.0f, -5.0f + j}, Vector3::up,
            {static_cast<float>(i) / kCells, static_cast<float>(j) / kCells});
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      // A row holds 11 vertices, so the first cell has a = 0, d = 1, bb = 11 and c = 12.
      const int a = j * (kCells + 1) + i, d = a + 1, bb = a + kCells + 1, c = bb + 1;
      b.t.insert(b.t.end(), {a, bb, c, a, c, d});
    }
  }
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> MakeQuad() {
  Builder b;
  // Faces -z, so a camera looking along +z sees its front.
  b.AddQuad(Vector3::zero, Vector3::back, Vector3::right, 0.5f, 0.5f);
  return b.Finish("Quad");
}

}  // namespace

const std::shared_ptr<Mesh>& PrimitiveMesh::Box() {
  // The static is initialised once, on the first call; the accessors below work the same way.
  static const std::shared_ptr<Mesh> m = MakeBox();
  return m;
}
const std::shared_ptr<Mesh>& PrimitiveMesh::Sphere() {
  static const std::shared_ptr<Mesh> m = MakeSphere();
  return m;
}
const std::shared_ptr<Mesh>& PrimitiveMesh::Cylinder() {
  static const std::shared_ptr<Mesh> m = MakeCylinder();
  return m;
}
const std::shared_ptr<Mesh>& PrimitiveMesh::Capsule() {
  static const std::shared_ptr<Mesh> m = MakeCapsule();
  return m;
}
const std::shared_ptr<Mesh>& PrimitiveMesh::Plane() {
  static const std::shared_ptr<Mesh> m = MakePlane();
  return m;
}
const std::shared_ptr<Mesh>& PrimitiveMesh::Quad() {
  static const std::shared_ptr<Mesh> m = MakeQuad();
  return m;
}

const std::shared_ptr<Mesh>& PrimitiveMesh::Get(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Sphere: return Sphere();
    case PrimitiveType::Capsule: return Capsule();
    case PrimitiveType::Cylinder: return Cylinder();
    case PrimitiveType::Plane: return Plane();
    case PrimitiveType::Quad: return Quad();
    // Leaves the switch for the Box return below, which also catches values outside the enum.
    case PrimitiveType::Cube: break;
  }
  return Box();
}

SceneObject* PrimitiveMesh::CreateObject(PrimitiveType type, std::string name, SceneObject* parent,
                                         std::shared_ptr<Material> material) {
  SceneObject* obj = SceneObject::Create(std::move(name), parent);
  // Filter and renderer go on the same object because MeshRenderer looks for its mesh there. The
  // filter holds the shared primitive itself, so editing it would change every object using that
  // shape.
  obj->AddComponent<MeshFilter>()->sharedMesh = Get(type);
  // Without a material the object gets the shared default, and recolouring that affects all its
  // users.
  obj->AddComponent<MeshRenderer>()->materials = {material ? std::move(material) : Material::Default()};
  return obj;
}

}  // namespace engine
