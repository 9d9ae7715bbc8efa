/*
 * Compiles and links a vertex and fragment shader pair into one GL program, and looks up uniform
 * locations by name through a cache. Build() replaces the current program only after a successful
 * link; on failure the old one stays usable and error holds a single line.
 */
#include "platform/backend/GLProgram.h"

#include <string>
#include <vector>

namespace engine {

namespace {

// Drivers write their logs over several lines; the game reports one.
std::string OneLine(const char* log) {
  std::string out;
  for (const char* c = log; *c; ++c) {
    if (*c == '\n' || *c == '\r') {
      // A break adds a separator only after text, so "a\r\nb\n" becomes "a; b; " and the trim
      // below leaves "a; b".
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else {
      out += *c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  return out;
}

GLuint Compile(GLenum type, const char* source, std::string& error) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zero byte, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + OneLine(log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLProgram::~GLProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}

bool GLProgram::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (vs == 0) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return false;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The shaders are still attached, so GL only marks them and frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("link: ") + OneLine(log.data());
    glDeleteProgram(p);
    return false;
  }
  if (id_ != 0) glDeleteProgram(id_);
  id_ = p;
  // Locations belong to one linked program, so those cached from the previous one no longer apply.
  uniforms_.clear();
  return true;
}

GLint GLProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const GLint loc = glGetUniformLocation(id_, name);
  // A name the program lacks is cached as -1, which glUniform calls silently ignore.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace engine
