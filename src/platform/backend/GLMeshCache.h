#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/backend/TerrainMesher.h"
#include "platform/render/Mesh.h"

namespace engine {

// Vertex attribute slots shared by every program of the renderer.
namespace VertexSlot {
constexpr GLuint Position = 0, Normal = 1, UV = 2, Color = 3;
constexpr GLuint Model = 4;         // four columns: 4..7
constexpr GLuint NormalMatrix = 8;  // three columns: 8..10
}  // namespace VertexSlot

// GPU copies of meshes and textures, uploaded on first use and again whenever Mesh::version()
// changes (skid marks change every frame). Entries whose mesh is gone are freed by Sweep().
class GLMeshCache {
 public:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = ~0ull;
    std::weak_ptr<Mesh> owner;
    GLsizeiptr vertexBytes = 0, indexBytes = 0;
  };

  GLMeshCache() = default;
  ~GLMeshCache();
  GLMeshCache(const GLMeshCache&) = delete;
  GLMeshCache& operator=(const GLMeshCache&) = delete;

  // The uploaded mesh with its VAO bound-ready; null when the mesh has nothing to draw.
  const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
  GLuint Texture(const std::shared_ptr<TextureImage>& image);
  // Fills the bound GL_TEXTURE_2D as Texture() fills a material's: RGBA8 with its mip chain,
  // trilinear filtering, clamped edges.
  static void UploadMaterialTexture(int width, int height, const std::uint8_t* rgba);
  void Sweep();
  std::size_t uploads() const { return uploads_; }

 private:
  struct GpuTexture {
    GLuint id = 0;
    std::weak_ptr<TextureImage> owner;
  };
  void Upload(const Mesh& mesh, GpuMesh& gpu);

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const TextureImage*, GpuTexture> textures_;
  std::size_t uploads_ = 0;
};

}  // namespace engine
