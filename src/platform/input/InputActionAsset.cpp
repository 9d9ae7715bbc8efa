/*
 * Builds input assets from JSON and answers lookups of maps, actions and control schemes by name.
 * Loading reads the file, parses the text and hands it to FromJson, which walks schemes first and
 * then maps, actions and bindings, because bindings check their groups against the schemes. Field
 * errors gather in the context, so one pass can report several, and any of them refuses the whole
 * asset. Logged failures are remembered per file in a table shared by all loads, so retries stay
 * quiet until the file changes or loads well.
 */
#include "platform/input/InputActionAsset.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/app/Application.h"
#include "platform/app/Log.h"

namespace engine {

namespace {

constexpr std::string_view kLogPrefix = "InputActionAsset: ";

// Compares names without regard to case. The casts matter: std::tolower is undefined for negative
// char values, which bytes outside ASCII can be.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits at ';' and drops blank pieces: "Gamepad; Keyboard Mouse;" gives "Gamepad" and "Keyboard
// Mouse". The views point into the text passed in, which must outlive them.
std::vector<std::string_view> SplitGroups(std::string_view groups) {
  std::vector<std::string_view> out;
  while (!groups.empty()) {
    const std::size_t semi = groups.find(';');
    if (std::string_view g = Trim(groups.substr(0, semi)); !g.empty()) out.push_back(g);
    if (semi == std::string_view::npos) break;
    groups.remove_prefix(semi + 1);
  }
  return out;
}

std::string Quoted(std::string_view s) { return Log::Quote(s, 120); }

// A required non-empty string field; reports the object itself when it is missing.
std::string RequiredName(const FieldReader& fields) {
  // An empty result tells the caller to skip the entry. A good name comes back trimmed, so "
  // Throttle " is stored and compared as "Throttle".
  std::string name;
  if (!fields.Has("name")) {
    fields.context().FieldError(fields.path(), "needs a \"name\"");
    return name;
  }
  if (fields.ReadInto("name", name) && Trim(name).empty()) fields.Error("name", "is empty");
  return std::string(Trim(name));
}

std::optional<InputActionType> ParseType(std::string_view text) {
  if (SameName(text, "Button")) return InputActionType::Button;
  if (SameName(text, "Axis")) return InputActionType::Axis;
  if (SameName(text, "Vector2")) return InputActionType::Vector2;
  return std::nullopt;
}

// Adds the controls of each part to a composite. A part may be one path or an array of paths, and
// a bad one is reported without stopping the rest.
void ReadParts(const FieldReader& parts, InputBinding& binding) {
  for (const auto& [part, value] : parts.json().items()) {
    if (!InputBinding::IsPartName(binding.compositeKind(), part)) {
      parts.Error(part, "unknown part of " + Quoted(binding.path()));
      continue;
    }
    auto add = [&](const nlohmann::json& path, const std::string& field) {
      if (!path.is_string()) {
        parts.context().FieldError(field, detail::Expected("a control path", path));
        return;
      }
      // With reports through this flag whether the path named a control. For arrays the error
      // field carries the index, such as "[1]" for the second path.
      bool added = false;
      binding.With(part, path.get<std::string>(), &added);
      if (!added) parts.context().FieldError(field, Quoted(path.get<std::string>()) + " names no control");
    };
    if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) add(value[i], parts.PathOf(part) + "[" + std::to_string(i) + "]");
    } else {
      add(value, parts.PathOf(part));
    }
  }
}

void ReadBinding(const FieldReader& fields, InputAction& action, const InputActionAsset& asset) {
  ResourceContext& ctx = fields.context();
  const std::string groups = fields.Read<std::string>("groups", "");
  // An asset without schemes accepts any group name. This needs the schemes to be in the asset
  // already, which FromJson ensures by reading them before the maps.
  if (!asset.controlSchemes().empty()) {
    for (std::string_view g : SplitGroups(groups))
      if (asset.FindControlScheme(g) == nullptr) fields.Error("groups", Quoted(g) + " is not a control scheme of the asset");
  }

  const bool hasPath = fields.Has("path"), hasComposite = fields.Has("composite");
  // Equal flags mean both fields are there or neither is; exactly one is allowed.
  if (hasPath == hasComposite) {
    ctx.FieldError(fields.path(), "needs either a \"path\" or a \"composite\"");
    return;
  }
  std::optional<InputBinding> binding;
  if (hasPath) {
    std::string path;
    if (!fields.ReadInto("path", path)) return;
    binding.emplace(path, groups);
    // Reading goes on after this error so that mistakes in the processors of the same binding are
    // reported too.
    if (!binding->resolved()) fields.Error("path", Quoted(path) + " names no control");
  } else {
    std::string text;
    if (!fields.ReadInto("composite", text)) return;
    std::string problem;
    binding = InputBinding::Composite(text, &problem);
    if (!binding) {
      fields.Error("composite", problem);
      return;
    }
    binding->WithGroups(groups);
    // The last branch words the error for an absent field alone; a "parts" that is there but
    // yields no object does not get the "needs" message.
    if (const std::optional<FieldReader> parts = fields.Object("parts")) {
      // A composite with nothing to read could never move its action.
      if (parts->json().empty())
        fields.Error("parts", "composite has no parts");
      else
        ReadParts(*parts, *binding);
    } else if (!fields.Has("parts")) {
      ctx.FieldError(fields.path(), "composite needs \"parts\"");
    }
  }
  if (std::string processors; fields.ReadInto("processors", processors)) {
    std::string problem;
    binding->WithProcessors(processors, &problem);
    if (!problem.empty()) fields.Error("processors", problem);
  }
  action.AddBinding(std::move(*binding));
}

void ReadAction(const FieldReader& fields, InputActionMap& map, const InputActionAsset& asset) {
  const std::string name = RequiredName(fields);
  if (name.empty()) return;
  // Checked before AddAction, so a second entry of the same name cannot add its bindings to the
  // first.
  if (map.FindAction(name) != nullptr) {
    fields.Error("name", "duplicate action " + Quoted(name) + " in map " + Quoted(map.name()));
    return;
  }
  InputActionType type = InputActionType::Button;
  if (std::string text; fields.ReadInto("type", text)) {
    if (const auto parsed = ParseType(text)) {
      type = *parsed;
    } else {
      // The type stays Button here, which lets the remaining fields of the action be checked in
      // the same pass.
      fields.Error("type", "unknown action type " + Quoted(text) + " (Button, Axis or Vector2)");
    }
  }
  InputAction& action = map.AddAction(name, type);
  if (std::string processors; fields.ReadInto("processors", processors)) {
    std::string problem;
    if (!action.AddProcessors(processors, &problem)) fields.Error("processors", problem);
  }
  if (float pressPoint = 0.5f; fields.ReadInto("pressPoint", pressPoint)) {
    // SetPressPoint ignores bad values silently, so the range is tested here to get an error for
    // the file.
    if (pressPoint > 0.0f) {
      action.SetPressPoint(pressPoint);
    } else {
      fields.Error("pressPoint", "must be above 0");
    }
  }
  for (const FieldReader& b : fields.Objects("bindings")) ReadBinding(b, action, asset);
}

// --- file loading -------------------------------------------------------------------------------

// Failures already logged, by file, with the stamp of the file as it was then (none: missing).
struct ReportedFailures {
  std::mutex mutex;
  std::map<std::string, std::optional<FileStamp>> stamps;
};

// The table is created on first use and never destroyed, so it can still be used while static
// objects are being torn down.
ReportedFailures& Reported() {
  static ReportedFailures* reported = new ReportedFailures();
  return *reported;
}

// True when this failure is news (not already logged for the file as it is now).
bool Remember(const std::filesystem::path& file, const std::optional<FileStamp>& stamp) {
  ReportedFailures& r = Reported();
  std::lock_guard lock(r.mutex);
  auto [it, inserted] = r.stamps.try_emplace(file.string(), stamp);
  // A broken file retried each frame is logged the first time, then skipped while its stamp is
  // equal. Saving it again changes the stamp, and the next failure is logged.
  if (!inserted && it->second == stamp) return false;
  it->second = stamp;
  return true;
}

void Forget(const std::filesystem::path& file) {
  ReportedFailures& r = Reported();
  std::lock_guard lock(r.mutex);
  // With the entry gone, the next failure counts as news even if the stamp is the same as before.
  r.stamps.erase(file.string());
}

}  // namespace

InputActionMap& InputActionAsset::AddActionMap(std::string_view name) {
  if (InputActionMap* existing = FindActionMap(name)) return *existing;
  auto map = std::make_unique<InputActionMap>(std::string(name));
  // The actions of the map reach the binding mask through this pointer.
  map->asset_ = this;
  // Maps are held by unique_ptr, so references to them survive growth of the vector.
  maps_.push_back(std::move(map));
  return *maps_.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
  for (const auto& m : maps_)
    if (SameName(m->name(), name)) return m.get();
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
  // "Vehicle/Throttle" is tried as map and action, split at the first slash. If that finds
  // nothing, the whole text is tried as an action name in each map, which is how "Start/Stop
  // Engine" is found.
  if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    if (InputActionMap* map = FindActionMap(name.substr(0, slash)))
      if (InputAction* action = map->FindAction(name.substr(slash + 1))) return action;
  }
  for (const auto& m : maps_)
    if (InputAction* action = m->FindAction(name)) return action;
  return nullptr;
}

const InputControlScheme* InputActionAsset::FindControlScheme(std::string_view name) const {
  for (const InputControlScheme& s : schemes_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

void InputActionAsset::Enable() {
  for (const auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
  for (const auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
  return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

std::shared_ptr<InputActionAsset> InputActionAsset::FromJson(const nlohmann::json& json, ResourceContext& context) {
  FieldReader root(json, context);
  if (context.failed()) return nullptr;
  auto asset = std::make_shared<InputActionAsset>(root.Read<std::string>("name", ""));

  for (const FieldReader& s : root.Objects("controlSchemes")) {
    InputControlScheme scheme;
    scheme.name = RequiredName(s);
    if (scheme.name.empty()) continue;
    if (asset->FindControlScheme(scheme.name) != nullptr) {
      s.Error("name", "duplicate control scheme " + Quoted(scheme.name));
      continue;
    }
    s.ReadInto("devices", scheme.devices);
    asset->AddControlScheme(std::move(scheme));
  }

  for (const FieldReader& m : root.Objects("maps")) {
    const std::string name = RequiredName(m);
    if (name.empty()) continue;
    if (asset->FindActionMap(name) != nullptr) {
      m.Error("name", "duplicate action map " + Quoted(name));
      continue;
    }
    InputActionMap& map = asset->AddActionMap(name);
    for (const FieldReader& a : m.Objects("actions")) ReadAction(a, map, *asset);
  }

  // Errors found in the loops above did not stop them, so a partly filled asset may exist here; it
  // is dropped rather than returned.
  if (context.failed()) return nullptr;
  return asset;
}

std::shared_ptr<InputActionAsset> InputActionAsset::LoadFromFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    Forget(file);
    return nullptr;
  }
  // Taken before the file is read. If the file changes during the read, the remembered stamp is
  // the older one and a later failure is logged again.
  const std::optional<FileStamp> stamp = StampOf(file);
  auto fail = [&](const std::string& line) -> std::shared_ptr<InputActionAsset> {
    if (Remember(file, stamp)) Log::Error(line);
    return nullptr;
  };
  const std::string quotedFile = "\"" + file.string() + "\"";
  if (!std::filesystem::is_regular_file(status)) return fail(std::string(kLogPrefix) + quotedFile + " is not a file");

  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file passes this test, since inserting nothing sets the fail bit on buffer and not
    // on in. It is left to the JSON parser.
    if (!in.is_open() || (!in.good() && !in.eof())) return fail(std::string(kLogPrefix) + "cannot read " + quotedFile);
    text = std::move(buffer).str();
  }

  nlohmann::json json;
  if (JsonTextError bad; !ParseJsonText(text, json, bad))
    return fail(std::string(kLogPrefix) + "malformed JSON in " + quotedFile + " at line " + std::to_string(bad.at.line) +
                ", column " + std::to_string(bad.at.column) + ": " + bad.detail);

  // The text is moved into the context, so it must be parsed before this point.
  ResourceContext context(file.string(), file, std::move(text));
  std::shared_ptr<InputActionAsset> asset;
  try {
    asset = FromJson(json, context);
  } catch (const std::exception& e) {
    // An exception becomes a context error and takes the same path to the log as a bad field.
    context.Error(e.what());
  }
  if (context.failed()) {
    // The context words its line for resource files; this file is the input asset's own.
    std::string line = context.message();
    if (constexpr std::string_view theirs = "Resources: "; line.starts_with(theirs)) line.replace(0, theirs.size(), kLogPrefix);
    return fail(line);
  }
  if (!asset) return fail(std::string(kLogPrefix) + quotedFile + " was refused");
  // Clears the record after a good load, so a later failure of this file is logged whatever its
  // stamp.
  Forget(file);
  return asset;
}

std::filesystem::path InputActionAsset::DefaultFile() {
  return Application::assetDir() / "input" / "VMX_InputActions.json";
}

std::shared_ptr<InputActionAsset> InputActionAsset::LoadDefault() {
  const std::filesystem::path file = DefaultFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // LoadFromFile says nothing about a missing file, so it is reported here. The empty stamp
    // stands for "missing": repeated calls log once, and a file that appears later but is broken
    // has a different stamp and is logged.
    if (Remember(file, std::nullopt)) Log::Error("missing required asset: " + file.string());
    return nullptr;
  }
  return LoadFromFile(file);
}

}  // namespace engine
