#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Line and column (1-based) of the byte where nlohmann's parser stopped (`parse_error::byte`, the
// count of bytes read), for error lines that point into a data file.
struct TextPosition {
  int line = 1;
  int column = 1;
};
TextPosition PositionOfParseError(std::string_view text, std::size_t bytesRead);

// A data file as it is now, so a failure is not read and reported again until the file changes:
// its write time and size; none when the file is not there.
struct FileStamp {
  std::filesystem::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// Why a data file's text is not JSON: where (line and column, 1-based) and nlohmann's detail.
struct JsonTextError {
  TextPosition at;
  std::string detail;
};
// Deepest nesting of arrays and objects a data file may have. Ours use five or six levels; a
// document thousands deep is an attack on the recursive copy and teardown of the parsed tree.
inline constexpr int kMaxJsonDepth = 64;

// Parses JSON text, comments allowed when asked. False, with `error` filled, for any text nlohmann
// refuses, a number too large for a double and nesting deeper than kMaxJsonDepth included: it never
// throws. Nesting is refused while parsing, so no deep tree is ever built.
bool ParseJsonText(const std::string& text, nlohmann::json& out, JsonTextError& error, bool ignoreComments = true);

// What a loader gets besides the JSON: the file it came from, and the place to report a bad field.
// The first report wins; a load with a report yields none and logs one error line naming the file,
// the field and its line.
class ResourceContext {
 public:
  ResourceContext(std::string resourcePath, std::filesystem::path file, std::string text);

  const std::string& resourcePath() const { return resourcePath_; }
  const std::filesystem::path& file() const { return file_; }

  // `field` is spelt as FieldReader spells paths: "mass", "behaviors[2].steerHelper".
  void FieldError(std::string_view field, std::string_view problem);
  // A problem of the file as a whole ("expected an object").
  void Error(std::string_view problem);

  bool failed() const { return failed_; }
  // The log line for the first report ("" when there is none).
  std::string message() const;
  // 1-based line of a field in the file; 0 when it is not there.
  int LineOf(std::string_view field) const;

 private:
  std::string resourcePath_;
  std::filesystem::path file_;
  std::string text_;
  bool failed_ = false;
  int extraErrors_ = 0;
  std::string message_;
};

// How one JSON value becomes a T for FieldReader. Provided for bool, integers, floating point,
// std::string, nlohmann::json, std::vector<...> and std::optional<...>; specialise it for your own
// field types. On failure set `problem` (e.g. "expected a number, got a string") and return false.
template <class T, class Enable = void>
struct FieldConvert;

namespace detail {
std::string JsonTypeName(const nlohmann::json& value);
inline std::string Expected(const char* what, const nlohmann::json& got) {
  return std::string("expected ") + what + ", got " + JsonTypeName(got);
}
}  // namespace detail

template <>
struct FieldConvert<bool> {
  static bool Convert(const nlohmann::json& j, bool& out, std::string& problem) {
    if (j.is_boolean()) {
      out = j.get<bool>();
      return true;
    }
    // Exported assets sometimes spell flags as 0/1.
    if (j.is_number_integer() && (j.get<std::int64_t>() == 0 || j.get<std::int64_t>() == 1)) {
      out = j.get<std::int64_t>() == 1;
      return true;
    }
    problem = detail::Expected("true or false", j);
    return false;
  }
};

template <class T>
struct FieldConvert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Convert(const nlohmann::json& j, T& out, std::string& problem) {
    if (j.is_number_unsigned()) {
      const std::uint64_t v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        problem = "value " + std::to_string(v) + " out of range";
        return false;
      }
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_integer()) {
      const std::int64_t v = j.get<std::int64_t>();
      if (std::cmp_less(v, std::numeric_limits<T>::min()) || std::cmp_greater(v, std::numeric_limits<T>::max())) {
        problem = "value " + std::to_string(v) + " out of range";
        return false;
      }
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_float()) {
      // 3.0 is an integer written by a tool that knows only doubles; 3.5 is a mistake.
      const double d = j.get<double>();
      if (std::isfinite(d) && std::trunc(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max())) {
        out = static_cast<T>(d);
        return true;
      }
      problem = "expected an integer, got " + j.dump();
      return false;
    }
    problem = detail::Expected("an integer", j);
    return false;
  }
};

template <class T>
struct FieldConvert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Convert(const nlohmann::json& j, T& out, std::string& problem) {
    if (!j.is_number()) {
      problem = detail::Expected("a number", j);
      return false;
    }
    const double d = j.get<double>();
    if (!(d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max()))) {
      problem = "value " + j.dump() + " out of range";
      return false;
    }
    out = static_cast<T>(d);
    return true;
  }
};

template <>
struct FieldConvert<std::string> {
  static bool Convert(const nlohmann::json& j, std::string& out, std::string& problem) {
    if (!j.is_string()) {
      problem = detail::Expected("a string", j);
      return false;
    }
    out = j.get<std::string>();
    return true;
  }
};

template <>
struct FieldConvert<nlohmann::json> {
  static bool Convert(const nlohmann::json& j, nlohmann::json& out, std::string&) {
    out = j;
    return true;
  }
};

template <class T>
struct FieldConvert<std::vector<T>> {
  static bool Convert(const nlohmann::json& j, std::vector<T>& out, std::string& problem) {
    if (!j.is_array()) {
      problem = detail::Expected("an array", j);
      return false;
    }
    std::vector<T> values;
    values.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      T element{};
      std::string why;
      if (!FieldConvert<T>::Convert(j[i], element, why)) {
        problem = "element " + std::to_string(i) + ": " + why;
        return false;
      }
      values.push_back(std::move(element));
    }
    out = std::move(values);
    return true;
  }
};

template <class T>
struct FieldConvert<std::optional<T>> {
  static bool Convert(const nlohmann::json& j, std::optional<T>& out, std::string& problem) {
    T value{};
    if (!FieldConvert<T>::Convert(j, value, problem)) return false;
    out = std::move(value);
    return true;
  }
};

// A view on one JSON object of a resource file, for loaders: reads fields with defaults and reports
// bad ones with their full path. An absent or null field keeps the default silently; a field of the
// wrong type keeps the default and is reported (which makes the whole load yield none).
class FieldReader {
 public:
  // Reports "expected an object" when `node` is not one (then every field reads as absent).
  FieldReader(const nlohmann::json& node, ResourceContext& context, std::string path = {});

  bool Has(std::string_view key) const;  // present and not null

  template <class T>
  T Read(std::string_view key, T fallback) const {
    ReadInto(key, fallback);
    return fallback;
  }
  // Leaves `value` as it is when the field is absent or bad; true when it was read.
  template <class T>
  bool ReadInto(std::string_view key, T& value) const {
    const nlohmann::json* field = Find(key);
    if (field == nullptr) return false;
    T parsed{};
    std::string problem;
    if (!FieldConvert<T>::Convert(*field, parsed, problem)) {
      Error(key, problem);
      return false;
    }
    value = std::move(parsed);
    return true;
  }
  // As ReadInto, and a value outside [lo, hi] is reported too (and not taken). For numbers whose
  // type alone does not keep them sane: a step length, a gear ratio.
  template <class T>
  bool ReadInRange(std::string_view key, T& value, double lo, double hi) const {
    T parsed = value;
    if (!ReadInto(key, parsed)) return false;
    using V = std::remove_cvref_t<decltype(Unwrap(parsed))>;
    if constexpr (std::is_floating_point_v<V>) {
      // Bounds in the field's own precision: 0.4 written for a float is 0.4f, not above 0.4.
      lo = static_cast<double>(static_cast<V>(lo));
      hi = static_cast<double>(static_cast<V>(hi));
    }
    if (!InRange(key, static_cast<double>(Unwrap(parsed)), lo, hi)) return false;
    value = std::move(parsed);
    return true;
  }
  // Reports `v` when it lies outside [lo, hi] ("expected 0.001 to 0.1, got 0"); true when inside.
  bool InRange(std::string_view key, double v, double lo, double hi) const;

  // A nested object; nullopt when absent or null, or (with a report) when not an object.
  std::optional<FieldReader> Object(std::string_view key) const;
  // The elements of an array of objects; empty when absent; reports a non-array or a non-object element.
  std::vector<FieldReader> Objects(std::string_view key) const;

  void Error(std::string_view key, std::string_view problem) const;
  std::string PathOf(std::string_view key) const;
  const nlohmann::json& json() const { return *node_; }
  const std::string& path() const { return path_; }
  ResourceContext& context() const { return *context_; }

 private:
  const nlohmann::json* Find(std::string_view key) const;
  template <class T>
  static const T& Unwrap(const T& v) {
    return v;
  }
  template <class T>
  static const T& Unwrap(const std::optional<T>& v) {
    return *v;  // ReadInto has just filled it
  }

  const nlohmann::json* node_;
  ResourceContext* context_;
  std::string path_;
};

// Per-type loader trait: specialise with
//   static std::optional<T> FromJson(const nlohmann::json&, ResourceContext&);
// (returning std::shared_ptr<T> works too, for types that cannot be moved). A type may instead
// have such a static FromJson member itself, or register a loader at run time.
template <class T>
struct ResourceLoader {};

template <>
struct ResourceLoader<nlohmann::json> {
  static std::optional<nlohmann::json> FromJson(const nlohmann::json& j, ResourceContext&) { return j; }
};

template <class T>
concept HasResourceLoaderTrait = requires(const nlohmann::json& j, ResourceContext& c) {
  ResourceLoader<T>::FromJson(j, c);
};
template <class T>
concept HasFromJsonMember = requires(const nlohmann::json& j, ResourceContext& c) { T::FromJson(j, c); };

// Unity's Resources: data files under <assetDir>/resources, loaded by resource path
// ("VMX Assets/VMX_Settings" -> resources/VMX Assets/VMX_Settings.json) through a typed loader and
// cached by path and type. Main thread.
//  - A missing file yields none and is not remembered: the next Load looks again.
//  - A malformed file (bad JSON, or a field its loader rejects) yields none with one error line naming
//    the file, line and field; it is not parsed again until it changes.
//  - A path that would leave the resources folder (absolute, "..", backslash, NUL) is refused with
//    an error.
class Resources {
 public:
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadAny(path, typeid(T), BuiltinLoader<T>(), nullptr));
  }
  // Untyped access to the parsed file.
  static std::optional<nlohmann::json> LoadJson(std::string_view path);

  // Start-up checks. A missing asset logs "missing required asset: <file>"; a malformed one logs
  // its own error. False when any failed: the program then stops with that message.
  template <class T>
  static bool Require(std::string_view path) {
    Outcome outcome = Outcome::Loaded;
    LoadAny(path, typeid(T), BuiltinLoader<T>(), &outcome);
    return RequireOutcome(path, outcome);
  }
  static bool CheckRequired(std::initializer_list<std::string_view> paths);
  static bool CheckRequired(const std::vector<std::string>& paths);

  // The file a resource path maps to; empty when the path is refused (nothing is logged).
  static std::filesystem::path FileFor(std::string_view path);
  static bool Exists(std::string_view path);

  // A run-time loader for T; it wins over the trait and member forms. Drops T's cached entries.
  template <class T>
  static void RegisterLoader(std::function<std::optional<T>(const nlohmann::json&, ResourceContext&)> loader) {
    AnyLoader any;
    if (loader) {
      any = [loader = std::move(loader)](const nlohmann::json& j, ResourceContext& c) -> std::shared_ptr<void> {
        std::optional<T> value = loader(j, c);
        if (!value) return nullptr;
        return std::make_shared<T>(std::move(*value));
      };
    }
    RegisterAny(typeid(T), std::move(any));
  }
  template <class T>
  static void UnregisterLoader() {
    RegisterAny(typeid(T), {});
  }

  static void ClearCache();  // forgets loaded assets and remembered failures
  static void Reset();       // ClearCache and drop run-time loaders (tests)

 private:
  enum class Outcome { Loaded, Missing, Refused, Malformed };
  using AnyLoader = std::function<std::shared_ptr<void>(const nlohmann::json&, ResourceContext&)>;

  template <class R>
  static std::shared_ptr<void> Wrap(R&& result) {
    using V = std::remove_cvref_t<R>;
    if constexpr (requires { typename V::element_type; }) {
      return std::shared_ptr<typename V::element_type>(std::forward<R>(result));  // shared_ptr / unique_ptr
    } else {
      if (!result) return nullptr;
      return std::make_shared<typename V::value_type>(std::move(*result));  // std::optional
    }
  }

  template <class T>
  static AnyLoader BuiltinLoader() {
    if constexpr (HasResourceLoaderTrait<T>) {
      return [](const nlohmann::json& j, ResourceContext& c) { return Wrap(ResourceLoader<T>::FromJson(j, c)); };
    } else if constexpr (HasFromJsonMember<T>) {
      return [](const nlohmann::json& j, ResourceContext& c) { return Wrap(T::FromJson(j, c)); };
    } else {
      return {};
    }
  }

  static std::shared_ptr<void> LoadAny(std::string_view path, std::type_index type, const AnyLoader& builtin,
                                       Outcome* outcome);
  static void RegisterAny(std::type_index type, AnyLoader loader);
  static bool RequireOutcome(std::string_view path, Outcome outcome);
};

}  // namespace engine
