#include "platform/app/Resources.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/core/Text.h"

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

// Numbers as a designer writes them: 0.001, 2400, 1e+21.
std::string FormatNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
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

namespace {

struct TooDeep {};

// Byte offset of the bracket that opens nesting level `limit` + 1; npos when there is none. Only
// asked after the parser has refused the depth, to say where.
std::size_t OffsetOfTooDeep(std::string_view text, int limit, bool comments) {
  int depth = 0;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (comments && c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (comments && c == '/' && i + 1 < n && text[i + 1] == '*') {
      for (i += 2; i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'); ++i) {
      }
      ++i;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool ParseJsonText(const std::string& text, nlohmann::json& out, JsonTextError& error, bool ignoreComments) {
  // The callback sees every container as it opens, before anything below it is built.
  const nlohmann::json::parser_callback_t depthGuard = [](int depth, nlohmann::json::parse_event_t event,
                                                          nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      throw TooDeep{};
    return true;
  };
  try {
    out = nlohmann::json::parse(text, depthGuard, /*allow_exceptions=*/true, ignoreComments);
    return true;
  } catch (const TooDeep&) {
    const std::size_t at = OffsetOfTooDeep(text, kMaxJsonDepth, ignoreComments);
    error.at = at == std::string_view::npos ? TextPosition{} : PositionOfParseError(text, at + 1);
    error.detail = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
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

// Line of the first place a field is written in a (valid) JSON text, the field spelt as FieldReader
// spells paths; 0 when it is not there. nlohmann keeps no positions, so this small scanner walks the
// text once more when a loader reports a field. It never builds the paths it walks: each container
// remembers how much of `field` its own path matches, and each key or index is compared once against
// the rest, so time and memory stay linear in the text however deep or wide it is.
int FieldLine(const std::string& text, std::string_view field) {
  constexpr std::size_t kNoMatch = std::string_view::npos;
  struct Frame {
    bool object;
    bool emptyPath;                   // the container's path is "" (the root, or a key "" at the root)
    std::size_t match;                // how much of `field` the container's path spells; kNoMatch: it differs
    std::size_t index = 0;            // array: the element being read
    bool expectKey = true;            // object: the next string is a key
    bool keyEmptyPath = true;         // object: the current member's path is ""
    std::size_t keyMatch = kNoMatch;  // object: the same as `match`, for the current member
  };
  // How much of `field` the path `parent` + "." + key (or just key when parent is "") spells.
  auto matchKey = [&](bool parentEmpty, std::size_t parentMatch, std::string_view key) -> std::size_t {
    if (parentMatch == kNoMatch) return kNoMatch;
    std::size_t at = parentMatch;
    if (!parentEmpty) {
      if (at >= field.size() || field[at] != '.') return kNoMatch;
      ++at;
    }
    if (field.substr(at, key.size()) != key) return kNoMatch;
    return at + key.size();
  };
  auto matchIndex = [&](std::size_t parentMatch, std::size_t index) -> std::size_t {
    if (parentMatch == kNoMatch) return kNoMatch;
    const std::string part = "[" + std::to_string(index) + "]";
    if (field.substr(parentMatch, part.size()) != part) return kNoMatch;
    return parentMatch + part.size();
  };

  std::vector<Frame> stack;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  std::string s;  // the string being read, reused

  // Path of the value that starts here: whether it is "" and how much of `field` it spells.
  auto valuePath = [&](bool& empty) -> std::size_t {
    if (stack.empty()) {
      empty = true;
      return 0;
    }
    const Frame& f = stack.back();
    if (f.object) {
      empty = f.keyEmptyPath;
      return f.keyMatch;
    }
    empty = false;
    return matchIndex(f.match, f.index);
  };
  // An array element is found where it starts; an object member where its key is.
  auto elementFound = [&]() {
    if (stack.empty() || stack.back().object) return false;
    bool empty = false;
    return valuePath(empty) == field.size();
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
      if (elementFound()) return line;
      bool empty = false;
      const std::size_t match = valuePath(empty);
      stack.push_back(Frame{c == '{', empty, match});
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
      const bool isKey = !stack.empty() && stack.back().object && stack.back().expectKey;
      if (!isKey && elementFound()) return line;
      // Only a key whose container still matches needs its text; any other string is skipped.
      const bool wanted = isKey && stack.back().match != kNoMatch;
      s.clear();
      ++i;
      while (i < n && text[i] != '"') {
        if (text[i] != '\\' || i + 1 >= n) {
          if (wanted) s += text[i];
          ++i;
          continue;
        }
        const char e = text[i + 1];
        i += 2;
        if (!wanted) {
          continue;  // an escape never hides a quote from this loop: "\"" was stepped over whole
        }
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
            AppendUtf8(s, static_cast<char32_t>(cp));
            break;
          }
          default: s += e; break;  // \" \\ \/
        }
      }
      ++i;  // closing quote
      if (isKey) {
        Frame& f = stack.back();
        f.expectKey = false;
        f.keyEmptyPath = f.emptyPath && s.empty();
        f.keyMatch = matchKey(f.emptyPath, f.match, s);
        if (f.keyMatch == field.size()) return line;
      }
    } else {
      if (elementFound()) return line;  // number, true, false, null
      while (i < n && std::string_view(",]}: \t\r\n/").find(text[i]) == std::string_view::npos) ++i;
    }
  }
  return 0;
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

int ResourceContext::LineOf(std::string_view field) const { return FieldLine(text_, field); }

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

bool FieldReader::InRange(std::string_view key, double v, double lo, double hi) const {
  if (v >= lo && v <= hi) return true;
  Error(key, "expected " + FormatNumber(lo) + " to " + FormatNumber(hi) + ", got " + FormatNumber(v));
  return false;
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
