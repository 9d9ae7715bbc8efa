/*
 * Keeps GPU copies of meshes and textures, keyed by the address of the CPU object, with a weak
 * pointer beside each entry to tell whether that object is still the same one. Get() and Texture()
 * create or refresh an entry on demand, and Sweep() later frees those whose owner has died.
 * Entries hold GL names, so every call that uploads or frees, the destructor included, needs the
 * GL context current.
 */
#include "platform/backend/GLMeshCache.h"

#include <cstddef>
#include <vector>

#include "platform/backend/MeshPacker.h"
#include "platform/backend/MipChain.h"

namespace engine {

namespace {

using Vertex = PackedVertex;

template <class T>
bool SameOwner(const std::weak_ptr<T>& w, const std::shared_ptr<T>& s) {
  // Comparing control blocks rather than addresses tells a new object from a dead one that had the
  // same address. The expired() test also rejects the empty pointer of a fresh entry.
  return !w.expired() && !w.owner_before(s) && !s.owner_before(w);
}

void Free(GLMeshCache::GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  // Resetting the whole entry also puts version back to ~0 and the byte sizes to 0, so the next
  // upload builds a new VAO and allocates storage.
  g = GLMeshCache::GpuMesh{};
}

}  // namespace

GLMeshCache::~GLMeshCache() {
  for (auto& [k, g] : meshes_) Free(g);
  for (auto& [k, t] : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
}

// The returned pointer refers into the map: later insertions leave it valid, but a Sweep() that
// erases the entry does not.
const GLMeshCache::GpuMesh* GLMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh) return nullptr;
  GpuMesh& g = meshes_[mesh.get()];
  if (!SameOwner(g.owner, mesh)) {  // a new mesh at a recycled address
    Free(g);
    g.owner = mesh;
  }
  if (g.version != mesh->version()) {
    Upload(*mesh, g);
    // Recorded even when the mesh turned out empty, so an empty mesh is not packed again on each
    // call.
    g.version = mesh->version();
  }
  return g.indexCount > 0 ? &g : nullptr;
}

void GLMeshCache::Upload(const Mesh& mesh, GpuMesh& g) {
  ++uploads_;
  const PackedMesh packed = MeshPacker::Pack(mesh);
  const auto& verts = packed.vertices;
  const auto& idx = packed.indices;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // The element buffer binding is stored in the VAO, so the VAO has to be bound first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(VertexSlot::Position);
    glVertexAttribPointer(VertexSlot::Position, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(VertexSlot::Normal);
    glVertexAttribPointer(VertexSlot::Normal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(VertexSlot::UV);
    glVertexAttribPointer(VertexSlot::UV, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(VertexSlot::Color);
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(VertexSlot::Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    // Slots 4 to 10, the model and normal matrix columns, advance once per instance. Their
    // pointers are not set here, so the drawing code has to supply them.
    for (GLuint i = 0; i < 7; ++i) {
      glEnableVertexAttribArray(VertexSlot::Model + i);
      glVertexAttribDivisor(VertexSlot::Model + i, 1);
    }
  } else {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  }
  const auto vbytes = static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex));
  const auto ibytes = static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint));
  const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // Same-size updates reuse the storage; others reallocate (which also orphans the old copy).
  if (vbytes == g.vertexBytes && vbytes > 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, verts.data());
  } else {
    glBufferData(GL_ARRAY_BUFFER, vbytes, verts.empty() ? nullptr : verts.data(), usage);
    g.vertexBytes = vbytes;
  }
  if (ibytes == g.indexBytes && ibytes > 0) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, idx.data());
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, idx.empty() ? nullptr : idx.data(), usage);
    g.indexBytes = ibytes;
  }
  // Unbound so that a later element buffer binding elsewhere cannot change this mesh's VAO.
  glBindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(idx.size());
}

// Returns 0 for a missing image or one with too few bytes (2x2 needs 16). Pixels are uploaded once
// per image object; there is no version check as there is for meshes.
GLuint GLMeshCache::Texture(const std::shared_ptr<TextureImage>& image) {
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4)
    return 0;
  GpuTexture& t = textures_[image.get()];
  if (SameOwner(t.owner, image) && t.id) return t.id;
  // An entry left by a dead image keeps its texture name and is refilled.
  if (!t.id) glGenTextures(1, &t.id);
  t.owner = image;
  glBindTexture(GL_TEXTURE_2D, t.id);
  UploadMaterialTexture(image->width, image->height, image->rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return t.id;
}

void GLMeshCache::UploadMaterialTexture(int width, int height, const std::uint8_t* rgba) {
  UploadMipChain(GL_RGBA8, GL_RGBA, width, height, 4, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GLMeshCache::Sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      Free(it->second);
      // erase() hands back the next entry, so the loop advances only when nothing was removed.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      if (it->second.id) glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
