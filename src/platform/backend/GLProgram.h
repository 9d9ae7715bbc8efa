#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine {

// A linked GLSL program with its uniform locations looked up once.
class GLProgram {
 public:
  GLProgram() = default;
  ~GLProgram();
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  // Compiles and links; on failure returns false with the driver's message in error.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }

  // -1 for a uniform the compiler dropped; setting it is then a no-op, as GL defines.
  GLint Uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine
