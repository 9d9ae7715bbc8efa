// The window-free parts of drawing: terrain meshes, vertex packing and captured frames.
#ifdef FURROW_HAVE_BACKEND

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/backend/MeshPacker.h"
#include "platform/backend/Screenshot.h"
#include "platform/backend/TerrainMesher.h"
#include "platform/render/PrimitiveMesh.h"
#include "test_support/HeadlessWorld.h"

namespace {

using engine::Mesh;
using engine::Vector3;

// Heights are stored as fractions of size.y, so 0.5 at the far edge of a 20 m terrain is 10 m. The
// resolution must be at least 2, or the division by res - 1 breaks down.
std::shared_ptr<engine::TerrainData> Slope(int res) {
  auto d = std::make_shared<engine::TerrainData>();
  d->size = Vector3(200, 20, 100);
  d->SetHeightmapResolution(res);
  // Rising along x: 0 m at x = 0 up to 10 m at the far edge.
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) d->SetHeight(x, z, 0.5f * x / float(res - 1));
  return d;
}

TEST(TerrainMesher, GridFollowsTheHeightsAndFacesUp) {
  auto data = Slope(9);
  const engine::TerrainSurface s = engine::TerrainMesher::Build(*data);
  ASSERT_EQ(s.mesh->vertexCount(), 81);
  EXPECT_EQ(s.mesh->triangleCount(), 8 * 8 * 2);
  const auto& v = s.mesh->vertices();
  // Vertices run along x first and then z: with 9 a side, index 80 is the far corner and index 4
  // the middle of the first row, where the height is half of 10 m.
  EXPECT_FLOAT_EQ(v[0].x, 0.0f);
  EXPECT_FLOAT_EQ(v[80].x, 200.0f);
  EXPECT_FLOAT_EQ(v[80].z, 100.0f);
  EXPECT_FLOAT_EQ(v[80].y, 10.0f);
  EXPECT_NEAR(v[4].y, 5.0f, 1e-5f);
  const auto& t = s.mesh->triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    // The cross product follows the winding, so a positive y means the triangle faces up. Being
    // strict, the check also refuses triangles with no area.
    const Vector3 n = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    ASSERT_GT(n.y, 0.0f) << "triangle " << i / 3 << " faces down";
  }
  // Slope of 10 m over 200 m along x: the normal leans back against +x.
  const Vector3 n = s.mesh->normals()[40];
  // The surface is y = 0.05x, so its normal is (-0.05, 1, 0) divided by its length, the root of
  // 1.0025. Vertex 40 is the centre of the grid, with neighbours on every side.
  EXPECT_NEAR(n.x, -0.05f / std::sqrt(1.0025f), 1e-4f);
  EXPECT_NEAR(n.z, 0.0f, 1e-5f);
}

TEST(TerrainMesher, BigHeightmapsAreThinnedButKeepTheirEdges) {
  auto data = Slope(1025);
  const engine::TerrainSurface s = engine::TerrainMesher::Build(*data);
  // The side is recovered from the vertex count, and the product below then proves that the grid
  // is square.
  const int side = static_cast<int>(std::lround(std::sqrt(s.mesh->vertexCount())));
  EXPECT_LE(side, engine::TerrainMesher::kMaxSamplesPerSide);
  EXPECT_EQ(side * side, s.mesh->vertexCount());
  // Thinning has to keep the last sample of each row and column, or the terrain would end short of
  // its 200 m and its 10 m edge.
  EXPECT_FLOAT_EQ(s.mesh->vertices().back().x, 200.0f);
  EXPECT_FLOAT_EQ(s.mesh->vertices().back().y, 10.0f);
}

TEST(TerrainMesher, UnusableDataDrawsNothing) {
  // Even for unusable data the result must hold a mesh, an empty one, because it is dereferenced
  // without a check.
  engine::TerrainData none;  // no heightmap
  EXPECT_EQ(engine::TerrainMesher::Build(none).mesh->triangleCount(), 0);
  auto flat = Slope(5);
  flat->size = Vector3(0, 10, 100);
  EXPECT_EQ(engine::TerrainMesher::Build(*flat).mesh->triangleCount(), 0);
}

TEST(TerrainMesher, LayerColoursAreBlendedByTheirWeights) {
  engine::TerrainData d;
  d.terrainLayers = {{"soil", 1.0f, 0.0f, 0.0f}, {"grass", 0.0f, 0.0f, 1.0f}};
  d.SetAlphamapResolution(2);
  // Cells: pure soil, pure grass, half and half, and weights that do not add up to one.
  const float w[4][2] = {{1, 0}, {0, 1}, {0.5f, 0.5f}, {0.2f, 0.2f}};
  // Cells 0 to 3 become the index pairs (0,0), (0,1), (1,0) and (1,1). The image keeps the same
  // order, so px can use the cell number as the pixel number.
  for (int cell = 0; cell < 4; ++cell)
    for (int l = 0; l < 2; ++l) d.SetAlpha(cell / 2, cell % 2, l, w[cell][l]);
  const auto img = engine::TerrainMesher::BlendLayers(d);
  ASSERT_EQ(img->width, 2);
  ASSERT_EQ(img->rgba.size(), 16u);
  auto px = [&](int cell, int ch) { return static_cast<int>(img->rgba[static_cast<std::size_t>(cell) * 4 + ch]); };
  EXPECT_EQ(px(0, 0), 255);
  EXPECT_EQ(px(0, 2), 0);
  EXPECT_EQ(px(1, 0), 0);
  EXPECT_EQ(px(1, 2), 255);
  // Half of 255 is 127.5, so the tolerance of 1 allows rounding either way.
  EXPECT_NEAR(px(2, 0), 128, 1);
  EXPECT_NEAR(px(2, 2), 128, 1);
  // 0.2 / (0.2 + 0.2) is 0.5, the same as the cell before. Used as they are, the weights would
  // give 51.
  EXPECT_NEAR(px(3, 0), 128, 1);  // normalised, not dimmed
  EXPECT_EQ(px(3, 3), 255);
}

TEST(MeshPacker, MissingArraysGetStandInsAndEveryFaceMatchesItsNormals) {
  // The shared primitives, plus a quad whose normals point against its winding.
  auto backwards = std::make_shared<Mesh>();
  // The cross product of the first triangle's edges, (0,0,1) and (1,0,1), is (0,1,0): up, against
  // the normals set below.
  backwards->setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  backwards->setTriangles({0, 1, 2, 0, 2, 3});  // wound to face up
  backwards->setNormals({Vector3::down, Vector3::down, Vector3::down, Vector3::down});
  for (const auto& mesh :
       {engine::PrimitiveMesh::Box(), engine::PrimitiveMesh::Cylinder(), engine::PrimitiveMesh::Sphere(),
        engine::PrimitiveMesh::Capsule(), engine::PrimitiveMesh::Plane(), engine::PrimitiveMesh::Quad(), backwards}) {
    SCOPED_TRACE(mesh->name);
    const engine::PackedMesh p = engine::MeshPacker::Pack(*mesh);
    ASSERT_EQ(p.vertices.size(), mesh->vertices().size());
    ASSERT_EQ(p.indices.size(), mesh->triangles().size());
    for (std::size_t i = 0; i < p.indices.size(); i += 3) {
      auto at = [&](std::size_t k) {
        const auto& v = p.vertices[p.indices[i + k]];
        return Vector3(v.pos[0], v.pos[1], v.pos[2]);
      };
      const auto& v0 = p.vertices[p.indices[i]];
      const Vector3 face = Vector3::Cross(at(1) - at(0), at(2) - at(0));
      // Only the first corner's normal is compared with the face. Zero is accepted, so a triangle
      // with no area does not fail.
      ASSERT_GE(Vector3::Dot(face, Vector3(v0.normal[0], v0.normal[1], v0.normal[2])), 0.0f) << "triangle " << i / 3;
    }
  }
  // Both triangles of the quad disagree with their normals, so both are counted as turned.
  EXPECT_EQ(engine::MeshPacker::Pack(*backwards).flippedTriangles, 2);

  Mesh bare;  // positions and triangles only
  bare.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  bare.setTriangles({0, 1, 2});
  // One colour for three vertices cannot be matched up, so the packed colour falls back to white.
  // The green channel proves it below, since red would leave it at 0.
  bare.setColors({engine::Color::red});  // wrong length: ignored
  const engine::PackedMesh p = engine::MeshPacker::Pack(bare);
  EXPECT_FLOAT_EQ(p.vertices[0].normal[1], 1.0f);
  EXPECT_EQ(p.vertices[2].color[0], 255);
  EXPECT_EQ(p.vertices[2].color[1], 255);
  EXPECT_EQ(p.flippedTriangles, 0);
}

TEST(Screenshot, CountsDistinctColoursAndWritesAPng) {
  engine::Screenshot shot;
  EXPECT_EQ(shot.DistinctColors(), 0u);
  shot.width = 4;
  shot.height = 2;
  shot.rgba.assign(4 * 2 * 4, 90);
  EXPECT_EQ(shot.DistinctColors(), 1u);
  shot.rgba[3] = 0;  // alpha does not count
  EXPECT_EQ(shot.DistinctColors(), 1u);
  // These change the green of pixel 4 and the blue of pixel 5. With the six untouched pixels, that
  // makes three colours.
  shot.rgba[4 * 4 + 1] = 200;
  shot.rgba[5 * 4 + 2] = 10;
  EXPECT_EQ(shot.DistinctColors(), 3u);

  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(shot.WritePng(dir.path() / "frame.png", error)) << error;
  std::ifstream in(dir.path() / "frame.png", std::ios::binary);
  // Zeroed first, so a file that is too short fails the comparison. The letters PNG follow the
  // signature's first byte.
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  // The folder was never created, and WritePng must report that as false. An image without pixels
  // is refused in the same way.
  EXPECT_FALSE(shot.WritePng(dir.path() / "missing" / "frame.png", error));
  EXPECT_FALSE(engine::Screenshot{}.WritePng(dir.path() / "empty.png", error));
}

}  // namespace

#endif  // FURROW_HAVE_BACKEND
