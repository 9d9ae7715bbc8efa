#include "platform/app/Resources.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/Log.h"

namespace engine {

TextPosition PositionOfParseError(std::string_view text, std::size_t bytesRead) {
  // The offending byte is the last one read.
  const std::size_t offset = std::min<std::size_t>(bytesRead > 0 ? bytesRead - 1 : 0, text.size());
  TextPosition at;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++at.line;
      lineStart = i + 1;
    }
  at.column = static_cast<int>(offset - lineStart + 1);
  return at;
}

namespace {

std::string ParseErrorDetail(const std::string& what) {
  // nlohmann writes "[json.exception.parse_error.101] parse error at line 1, column 5: <detail>".
  std::size_t at = what.find("column ");
  if (at != std::string::npos) at = what.find(": ", at);
  if (at == std::string::npos) {
    at = what.find("] ");
    return at == std::string::npos ? what : what.substr(at + 2);
  }
  return what.substr(at + 2);
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return FileStamp{time, 0};
  return FileStamp{time, size};
}

bool ParseJsonText(const std::string& text, nlohmann::json& out, JsonTextError& error, bool ignoreComments) {
  try {
    out = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, ignoreComments);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    error.at = PositionOfParseError(text, e.byte);
    error.detail = ParseErrorDetail(e.what());
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double: "[json.exception.out_of_range.406] number overflow parsing
    // '1e999'". The parser gives no position, so point at the first place the number is written.
    const std::string what = e.what();
    const std::size_t close = what.rfind('\'');
    const std::size_t open = close == std::string::npos || close == 0 ? std::string::npos : what.rfind('\'', close - 1);
    const std::size_t at = open == std::string::npos ? std::string::npos : text.find(what.substr(open + 1, close - open - 1));
    error.at = at == std::string::npos ? TextPosition{} : PositionOfParseError(text, at + 1);
    error.detail = ParseErrorDetail(what);
  }
  out = nlohmann::json();
  return false;
}

namespace {

std::string JoinKey(const std::string& parent, std::string_view key) {
  if (parent.empty()) return std::string(key);
  std::string out = parent;
  out += '.';
  out.append(key);
  return out;
}

std::string JoinIndex(const std::string& parent, std::size_t index) {
  return parent + "[" + std::to_string(index) + "]";
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Line of every field of a (valid) JSON text, keyed by the path FieldReader spells. nlohmann keeps
// no positions, so this small scanner walks the text once more when a loader reports a field.
std::map<std::string, int, std::less<>> ScanFieldLines(const std::string& text) {
  struct Frame {
    bool object;
    std::string path;
    std::string key;
    std::size_t index = 0;
    bool expectKey = true;
  };
  std::map<std::string, int, std::less<>> lines;
  std::vector<Frame> stack;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;

  auto valuePath = [&]() -> std::string {
    if (stack.empty()) return {};
    const Frame& f = stack.back();
    return f.object ? JoinKey(f.path, f.key) : JoinIndex(f.path, f.index);
  };
  auto beginValue = [&]() {
    if (!stack.empty() && !stack.back().object) lines.emplace(valuePath(), line);
  };
  auto hex4 = [&](std::size_t at) -> std::uint32_t {
    if (at + 4 > n) return 0xFFFD;
    return static_cast<std::uint32_t>(std::strtoul(text.substr(at, 4).c_str(), nullptr, 16));
  };

  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      i += 2;
    } else if (c == '{' || c == '[') {
      beginValue();
      stack.push_back(Frame{c == '{', valuePath(), {}, 0, true});
      ++i;
    } else if (c == '}' || c == ']') {
      if (!stack.empty()) stack.pop_back();
      ++i;
    } else if (c == ',') {
      if (!stack.empty()) {
        if (stack.back().object) {
          stack.back().expectKey = true;
        } else {
          ++stack.back().index;
        }
      }
      ++i;
    } else if (c == ':') {
      ++i;
    } else if (c == '"') {
      std::string s;
      ++i;
      while (i < n && text[i] != '"') {
        if (text[i] != '\\' || i + 1 >= n) {
          s += text[i++];
          continue;
        }
        const char e = text[i + 1];
        i += 2;
        switch (e) {
          case 'b': s += '\b'; break;
          case 'f': s += '\f'; break;
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case 'u': {
            std::uint32_t cp = hex4(i);
            i += 4;
            if (cp >= 0xD800 && cp < 0xDC00 && i + 6 <= n && text[i] == '\\' && text[i + 1] == 'u') {
              const std::uint32_t low = hex4(i + 2);
              if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
              }
            }
            AppendUtf8(s, cp);
            break;
          }
          default: s += e; break;  // \" \\ \/
        }
      }
      ++i;  // closing quote
      if (!stack.empty() && stack.back().object && stack.back().expectKey) {
        Frame& f = stack.back();
        f.key = s;
        f.expectKey = false;
        lines.emplace(JoinKey(f.path, s), line);
      } else {
        beginValue();
      }
    } else {
      beginValue();  // number, true, false, null
      while (i < n && std::string_view(",]}: \t\r\n/").find(text[i]) == std::string_view::npos) ++i;
    }
  }
  return lines;
}

std::string TypeName(std::type_index type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return out;
}

// Why a resource path is refused, or empty when it stays inside the resources folder.
std::string PathProblem(std::string_view path) {
  if (path.empty()) return "empty resource path";
  if (path.find('\0') != std::string_view::npos) return "NUL byte in resource path";
  if (path.find('\\') != std::string_view::npos) return "backslash in resource path";
  if (path.front() == '/') return "absolute resource path";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return "resource path leaves the resources folder";
    start = end + 1;
  }
  return {};
}


using CacheKey = std::pair<std::type_index, std::string>;

struct ResourceState {
  std::recursive_mutex mutex;  // a loader may load another asset
  std::map<CacheKey, std::shared_ptr<void>> cache;
  std::map<CacheKey, FileStamp> failures;  // malformed files, not parsed again until they change
  std::map<std::type_index, std::function<std::shared_ptr<void>(const nlohmann::json&, ResourceContext&)>> loaders;
};

ResourceState& State() {
  static ResourceState* state = new ResourceState();
  return *state;
}

}  // namespace

namespace detail {
std::string JsonTypeName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::binary: return "binary data";
    case nlohmann::json::value_t::discarded: return "nothing";
    default: return "a number";
  }
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// ResourceContext

ResourceContext::ResourceContext(std::string resourcePath, std::filesystem::path file, std::string text)
    : resourcePath_(std::move(resourcePath)), file_(std::move(file)), text_(std::move(text)) {}

void ResourceContext::FieldError(std::string_view field, std::string_view problem) {
  if (failed_) {
    ++extraErrors_;
    return;
  }
  failed_ = true;
  message_ = "Resources: bad field \"" + std::string(field) + "\" in \"" + file_.string() + "\"";
  if (const int line = LineOf(field); line > 0) message_ += " at line " + std::to_string(line);
  message_ += ": ";
  message_.append(problem);
}

void ResourceContext::Error(std::string_view problem) {
  if (failed_) {
    ++extraErrors_;
    return;
  }
  failed_ = true;
  message_ = "Resources: bad asset \"" + file_.string() + "\": " + std::string(problem);
}

std::string ResourceContext::message() const {
  if (extraErrors_ == 0) return message_;
  return message_ + " (and " + std::to_string(extraErrors_) + " more problem" + (extraErrors_ == 1 ? ")" : "s)");
}

int ResourceContext::LineOf(std::string_view field) const {
  if (!lines_) lines_ = ScanFieldLines(text_);
  auto it = lines_->find(field);
  return it == lines_->end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------
// FieldReader

FieldReader::FieldReader(const nlohmann::json& node, ResourceContext& context, std::string path)
    : node_(&node), context_(&context), path_(std::move(path)) {
  if (!node.is_object()) {
    if (path_.empty()) {
      context.Error(detail::Expected("an object", node));
    } else {
      context.FieldError(path_, detail::Expected("an object", node));
    }
  }
}

const nlohmann::json* FieldReader::Find(std::string_view key) const {
  if (!node_->is_object()) return nullptr;
  auto it = node_->find(key);
  if (it == node_->end() || it->is_null()) return nullptr;
  return &*it;
}

bool FieldReader::Has(std::string_view key) const { return Find(key) != nullptr; }

std::string FieldReader::PathOf(std::string_view key) const { return JoinKey(path_, key); }

void FieldReader::Error(std::string_view key, std::string_view problem) const {
  context_->FieldError(PathOf(key), problem);
}

std::optional<FieldReader> FieldReader::Object(std::string_view key) const {
  const nlohmann::json* field = Find(key);
  if (field == nullptr) return std::nullopt;
  if (!field->is_object()) {
    Error(key, detail::Expected("an object", *field));
    return std::nullopt;
  }
  return FieldReader(*field, *context_, PathOf(key));
}

std::vector<FieldReader> FieldReader::Objects(std::string_view key) const {
  std::vector<FieldReader> out;
  const nlohmann::json* field = Find(key);
  if (field == nullptr) return out;
  if (!field->is_array()) {
    Error(key, detail::Expected("an array", *field));
    return out;
  }
  const std::string base = PathOf(key);
  for (std::size_t i = 0; i < field->size(); ++i) {
    const nlohmann::json& element = (*field)[i];
    if (!element.is_object()) {
      context_->FieldError(JoinIndex(base, i), detail::Expected("an object", element));
      continue;
    }
    out.emplace_back(element, *context_, JoinIndex(base, i));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Resources

std::filesystem::path Resources::FileFor(std::string_view path) {
  if (!PathProblem(path).empty()) return {};
  return Application::assetDir() / "resources" / (std::string(path) + ".json");
}

bool Resources::Exists(std::string_view path) {
  const std::filesystem::path file = FileFor(path);
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

std::shared_ptr<void> Resources::LoadAny(std::string_view path, std::type_index type, const AnyLoader& builtin,
                                         Outcome* outcome) {
  auto report = [&](Outcome o) {
    if (outcome != nullptr) *outcome = o;
  };
  if (const std::string problem = PathProblem(path); !problem.empty()) {
    Log::Error("Resources: refused resource path " + Log::Quote(path) + ": " + problem);
    report(Outcome::Refused);
    return nullptr;
  }

  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  CacheKey key{type, std::string(path)};
  if (auto it = s.cache.find(key); it != s.cache.end()) {
    report(Outcome::Loaded);
    return it->second;
  }

  const std::filesystem::path file = FileFor(path);
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    s.failures.erase(key);
    report(Outcome::Missing);  // not remembered: the next Load looks again
    return nullptr;
  }
  const std::optional<FileStamp> stamp = StampOf(file);
  if (auto it = s.failures.find(key); it != s.failures.end() && stamp && it->second == *stamp) {
    report(Outcome::Malformed);  // already reported; unchanged since
    return nullptr;
  }
  auto fail = [&](const std::string& line) -> std::shared_ptr<void> {
    Log::Error(line);
    if (stamp) s.failures[key] = *stamp;
    report(Outcome::Malformed);
    return nullptr;
  };

  if (!std::filesystem::is_regular_file(status)) return fail("Resources: \"" + file.string() + "\" is not a file");
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!in.good() && !in.eof()) return fail("Resources: cannot read \"" + file.string() + "\"");
    text = std::move(buffer).str();
  }

  nlohmann::json json;
  if (JsonTextError bad; !ParseJsonText(text, json, bad))
    return fail("Resources: malformed JSON in \"" + file.string() + "\" at line " + std::to_string(bad.at.line) +
                ", column " + std::to_string(bad.at.column) + ": " + bad.detail);

  AnyLoader loader;
  if (auto it = s.loaders.find(type); it != s.loaders.end()) loader = it->second;
  if (!loader) loader = builtin;
  if (!loader) {
    Log::Error("Resources: no loader for " + TypeName(type) + " (asked for \"" + file.string() + "\")");
    report(Outcome::Malformed);
    return nullptr;
  }

  ResourceContext context(std::string(path), file, std::move(text));
  std::shared_ptr<void> value;
  try {
    value = loader(json, context);
  } catch (const std::exception& e) {
    // Loaders written with json.at(...).get<T>() throw on a bad field; it is still only a bad file.
    context.Error(e.what());
    value = nullptr;
  }
  if (context.failed()) return fail(context.message());
  if (!value) return fail("Resources: \"" + file.string() + "\" was rejected by its " + TypeName(type) + " loader");

  s.failures.erase(key);
  s.cache.emplace(std::move(key), value);
  report(Outcome::Loaded);
  return value;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
  std::shared_ptr<nlohmann::json> json = Load<nlohmann::json>(path);
  if (!json) return std::nullopt;
  return *json;
}

bool Resources::RequireOutcome(std::string_view path, Outcome outcome) {
  if (outcome == Outcome::Missing) {
    Log::Error("missing required asset: " + FileFor(path).string());
  }
  return outcome == Outcome::Loaded;
}

bool Resources::CheckRequired(std::initializer_list<std::string_view> paths) {
  bool ok = true;
  for (std::string_view path : paths) ok = Require<nlohmann::json>(path) && ok;
  return ok;
}

bool Resources::CheckRequired(const std::vector<std::string>& paths) {
  bool ok = true;
  for (const std::string& path : paths) ok = Require<nlohmann::json>(path) && ok;
  return ok;
}

void Resources::RegisterAny(std::type_index type, AnyLoader loader) {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  if (loader) {
    s.loaders[type] = std::move(loader);
  } else {
    s.loaders.erase(type);
  }
  std::erase_if(s.cache, [&](const auto& entry) { return entry.first.first == type; });
  std::erase_if(s.failures, [&](const auto& entry) { return entry.first.first == type; });
}

void Resources::ClearCache() {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  s.cache.clear();
  s.failures.clear();
}

void Resources::Reset() {
  ResourceState& s = State();
  std::lock_guard lock(s.mutex);
  s.cache.clear();
  s.failures.clear();
  s.loaders.clear();
}

}  // namespace engine
