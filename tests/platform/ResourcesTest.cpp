/*
 * Checks loading of JSON assets from a temporary folder into typed structs, along with caching,
 * error reporting, path rules and nesting limits. A test writes text with Write, then asks
 * Resources for it by path; the path is mapped to a file, the text is parsed, and a loader turns
 * it into the struct. The asset folder, cache and registered loaders are static state, so the
 * fixture sets the folder and resets Resources around each test. Log::Capture has to be created
 * before the load whose messages it should collect.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::FieldReader;
using engine::Log;
using engine::LogLevel;
using engine::ResourceContext;
using engine::Resources;

namespace {

// A settings asset shaped like the vehicle package's: defaults in the struct, fields from the file.
struct TestPreset {
  std::string name = "Default";
  float steerHelper = 0.1f;
};

// These defaults are what a load must leave in place for absent or null fields, so the tests
// assert them directly, such as gears 5 and mass 1500.
struct TestSettings {
  float mass = 1500.0f;
  int gears = 5;
  bool abs = true;
  std::string label = "none";
  std::vector<float> ratios;
  std::vector<TestPreset> presets;
};

// The trait form of a loader.
struct TraitAsset {
  int value = 0;
};

// The member form of a loader.
struct MemberAsset {
  std::string text;
  // Because the type brings its own FromJson, no ResourceLoader specialization is needed for Load
  // to find it.
  static std::optional<MemberAsset> FromJson(const nlohmann::json& json, ResourceContext& context) {
    FieldReader fields(json, context);
    MemberAsset asset;
    fields.ReadInto("text", asset.text);
    return asset;
  }
};

}  // namespace

// A specialization has to be declared in a namespace that encloses engine, so the unnamed
// namespace is closed before it. It also has to come before the first Load of the type.
template <>
struct engine::ResourceLoader<TestSettings> {
  // Returns the struct even when a field had the wrong type. The readers report such problems
  // through the context, and the load then yields null, so one pass can find several bad fields.
  static std::optional<TestSettings> FromJson(const nlohmann::json& json, ResourceContext& context) {
    FieldReader fields(json, context);
    TestSettings s;
    fields.ReadInto("mass", s.mass);
    fields.ReadInto("gears", s.gears);
    fields.ReadInto("abs", s.abs);
    // The other reading form: it returns the value or the given fallback instead of writing in
    // place. The current default is passed in so that an absent label keeps it.
    s.label = fields.Read("label", s.label);
    fields.ReadInto("ratios", s.ratios);
    // Each element gets its own reader, and each preset starts from fresh defaults, so a value in
    // one entry cannot carry over to the next.
    for (const FieldReader& preset : fields.Objects("presets")) {
      TestPreset p;
      preset.ReadInto("name", p.name);
      preset.ReadInto("steerHelper", p.steerHelper);
      s.presets.push_back(p);
    }
    return s;
  }
};

template <>
struct engine::ResourceLoader<TraitAsset> {
  // Both at() and get<int>() throw, the first on a missing key and the second on a value that is
  // not a number.
  static std::optional<TraitAsset> FromJson(const nlohmann::json& json, ResourceContext&) {
    // A loader written the quick way; a wrong type throws inside nlohmann and must not escape.
    return TraitAsset{json.at("value").get<int>()};
  }
};

namespace {

// Gives each test an empty asset folder of its own, so files and cached assets from one test
// cannot satisfy a load in another.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "furrow-assets-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in the string's own buffer, so root_ must be
    // taken from it only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    Application::SetAssetDir(root_);
    Resources::Reset();
  }
  void TearDown() override {
    Resources::Reset();
    Application::SetAssetDir({});
    // With an error code, remove_all reports a failed clean-up there instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Creates the folders a path needs and replaces earlier content. Binary mode keeps newlines as
  // written, which the line number checks rely on. The stream is a temporary, so the file is
  // flushed and closed before the function returns.
  fs::path Write(const std::string& resourcePath, const std::string& text) {
    const fs::path file = root_ / "resources" / (resourcePath + ".json");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
  }
  fs::path root_;
};

TEST_F(ResourcesTest, MapsResourcePathToJsonFileUnderAssets) {
  // Callers give neither the resources folder nor the extension; both are added, and the space in
  // the path is kept.
  EXPECT_EQ(Resources::FileFor("VMX Assets/VMX_Settings"), root_ / "resources" / "VMX Assets" / "VMX_Settings.json");
}

TEST_F(ResourcesTest, LoadsThroughTheTypedLoaderAndCaches) {
  // The text includes a comment and a whole number in a float list; both must load without a log
  // line.
  Write("VMX Assets/VMX_Settings", R"({
    // designers leave notes
    "mass": 1800.5, "gears": 6, "abs": false, "label": "heavy",
    "ratios": [3.5, 2.1, 1],
    "presets": [{"name": "Simulation"}, {"name": "Arcade", "steerHelper": 0.9}]
  })");
  Log::Capture log;
  auto settings = Resources::Load<TestSettings>("VMX Assets/VMX_Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->mass, 1800.5f);
  EXPECT_EQ(settings->gears, 6);
  EXPECT_FALSE(settings->abs);
  EXPECT_EQ(settings->label, "heavy");
  EXPECT_EQ(settings->ratios, (std::vector<float>{3.5f, 2.1f, 1.0f}));
  ASSERT_EQ(settings->presets.size(), 2u);
  EXPECT_EQ(settings->presets[0].name, "Simulation");
  EXPECT_EQ(settings->presets[0].steerHelper, 0.1f);  // absent: the default stays
  EXPECT_EQ(settings->presets[1].steerHelper, 0.9f);
  EXPECT_EQ(log.size(), 0u);

  // Cached by path and type: the same object, even after the file changes.
  Write("VMX Assets/VMX_Settings", R"({"mass": 1})");
  EXPECT_EQ(Resources::Load<TestSettings>("VMX Assets/VMX_Settings"), settings);
  Resources::ClearCache();
  EXPECT_EQ(Resources::Load<TestSettings>("VMX Assets/VMX_Settings")->mass, 1.0f);
}

TEST_F(ResourcesTest, AbsentAndNullFieldsKeepDefaults) {
  // A null counts as absent, and a key the loader does not ask for is ignored.
  Write("a", R"({"mass": null, "unknown": 3})");
  auto settings = Resources::Load<TestSettings>("a");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->mass, 1500.0f);
  EXPECT_EQ(settings->gears, 5);
  EXPECT_TRUE(settings->presets.empty());
}

TEST_F(ResourcesTest, MissingFileYieldsNoneAndIsRetriedOnTheNextLoad) {
  Log::Capture log;
  EXPECT_EQ(Resources::Load<TestSettings>("VMX Assets/VMX_Settings"), nullptr);
  EXPECT_EQ(Resources::Load<TestSettings>("VMX Assets/VMX_Settings"), nullptr);
  EXPECT_EQ(log.size(), 0u);  // the accessor asks every time; that is not worth a line

  // No cache is cleared here, so the load below works only if the earlier misses were not
  // remembered.
  Write("VMX Assets/VMX_Settings", R"({"gears": 4})");
  auto settings = Resources::Load<TestSettings>("VMX Assets/VMX_Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->gears, 4);
}

// The line is counted from 1; 0 means that no line number is checked.
struct MalformedCase {
  const char* name;
  const char* text;
  int line;
};

class ResourcesMalformedTest : public ResourcesTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(ResourcesMalformedTest, YieldsNoneWithOneErrorNamingFileAndLine) {
  const fs::path file = Write("VMX Assets/VMX_Settings", GetParam().text);
  Log::Capture log;
  EXPECT_EQ(Resources::Load<TestSettings>("VMX Assets/VMX_Settings"), nullptr);
  ASSERT_EQ(log.size(), 1u);
  // The text is copied because the second load below runs while the capture is still collecting.
  const std::string line = log.entries()[0].text;
  EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
  EXPECT_NE(line.find(file.string()), std::string::npos) << line;
  if (GetParam().line > 0) {
    EXPECT_NE(line.find("at line " + std::to_string(GetParam().line)), std::string::npos) << line;
  }

  // Asked again (the accessor does so every frame) it stays none without repeating the line.
  EXPECT_EQ(Resources::Load<TestSettings>("VMX Assets/VMX_Settings"), nullptr);
  EXPECT_EQ(log.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ResourcesMalformedTest,
    ::testing::Values(MalformedCase{"MissingValue", "{\n  \"mass\": 12,\n  \"gears\": ,\n  \"abs\": true\n}", 3},
                      MalformedCase{"TrailingComma", "{\n  \"mass\": 12,\n}\n", 3},
                      MalformedCase{"Truncated", "{\n  \"mass\": 12,\n  \"presets\": [\n", 4},
                      MalformedCase{"Empty", "", 1},
                      MalformedCase{"NotJson", "mass = 12\n", 1},
                      MalformedCase{"NumberTooLarge", "{\n  \"mass\": 12,\n  \"gears\": 1e999\n}", 3},
                      MalformedCase{"WrongFieldType", "{\n  \"mass\": 12,\n  \"gears\": \"six\"\n}", 3},
                      MalformedCase{"WrongNestedFieldType",
                                    "{\"presets\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",\n   \"steerHelper\": "
                                    "\"high\"}\n]}",
                                    4},
                      MalformedCase{"FractionForInteger", "{\n\n  \"gears\": 5.5}", 3},
                      MalformedCase{"NotAnObject", "[1, 2]", 0 /* the whole file */}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, BadFieldErrorNamesTheFieldPath) {
  Write("s", "{\"presets\": [{}, {\"steerHelper\": [1]}],\n \"abs\": 3}");
  Log::Capture log;
  EXPECT_EQ(Resources::Load<TestSettings>("s"), nullptr);
  ASSERT_EQ(log.size(), 1u);
  const std::string line = log.entries()[0].text;
  // The first bad field is reported; the rest are counted.
  EXPECT_NE(line.find("\"abs\""), std::string::npos) << line;
  EXPECT_NE(line.find("line 2"), std::string::npos) << line;
  EXPECT_NE(line.find("expected true or false, got a number"), std::string::npos) << line;
  EXPECT_NE(line.find("and 1 more problem"), std::string::npos) << line;
}

TEST_F(ResourcesTest, FixedFileLoadsAfterAMalformedOne) {
  Write("s", "{ \"mass\": }");
  Log::Capture log;
  EXPECT_EQ(Resources::Load<TestSettings>("s"), nullptr);
  Write("s", "{ \"mass\": 900, \"label\": \"fixed and longer\" }");
  // The earlier failure must not block this load, though nothing was reset in between. The single
  // log entry is the one from the broken text.
  auto settings = Resources::Load<TestSettings>("s");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->mass, 900.0f);
  EXPECT_EQ(log.size(), 1u);
}

// The string makes get<int>() throw inside the loader. Load has to turn that into a null result
// and one error, and a later load through the same loader must still work.
TEST_F(ResourcesTest, ThrowingLoaderIsReportedNotPropagated) {
  Write("t", R"({"value": "seven"})");
  Log::Capture log;
  EXPECT_EQ(Resources::Load<TraitAsset>("t"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  Write("t2", R"({"value": 7})");
  ASSERT_NE(Resources::Load<TraitAsset>("t2"), nullptr);
  EXPECT_EQ(Resources::Load<TraitAsset>("t2")->value, 7);
}

TEST_F(ResourcesTest, MemberFromJsonAndRegisteredLoaders) {
  Write("m", R"({"text": "hello", "value": 3})");
  ASSERT_NE(Resources::Load<MemberAsset>("m"), nullptr);
  EXPECT_EQ(Resources::Load<MemberAsset>("m")->text, "hello");

  // The same file was just loaded as a MemberAsset. The cache distinguishes types, so this runs
  // the other loader on it.
  ASSERT_NE(Resources::Load<TraitAsset>("m"), nullptr);
  EXPECT_EQ(Resources::Load<TraitAsset>("m")->value, 3);
  // A registered loader wins over the trait and replaces what was cached.
  Resources::RegisterLoader<TraitAsset>([](const nlohmann::json&, ResourceContext&) { return TraitAsset{42}; });
  EXPECT_EQ(Resources::Load<TraitAsset>("m")->value, 42);
  // Removing the registration must also drop the cached 42, otherwise the trait loader would not
  // run again and give 3.
  Resources::UnregisterLoader<TraitAsset>();
  EXPECT_EQ(Resources::Load<TraitAsset>("m")->value, 3);
}

// The loader gives up without noting any problem in the context. The load must still report an
// error naming the file, or the asset would vanish silently.
TEST_F(ResourcesTest, LoaderRejectionWithoutReasonIsOneError) {
  Write("r", "{}");
  Resources::RegisterLoader<TraitAsset>(
      [](const nlohmann::json&, ResourceContext&) -> std::optional<TraitAsset> { return std::nullopt; });
  Log::Capture log;
  EXPECT_EQ(Resources::Load<TraitAsset>("r"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("r.json"));
}

TEST_F(ResourcesTest, LoadJsonForUntypedUse) {
  Write("design/prices", R"({"tractors": [0, 1500, 4000]})");
  auto json = Resources::LoadJson("design/prices");
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ((*json)["tractors"][2], 4000);
  // An absent file gives an empty optional, which keeps it apart from a file holding a JSON null.
  EXPECT_FALSE(Resources::LoadJson("design/absent").has_value());
}

TEST_F(ResourcesTest, PathsThatLeaveTheResourcesFolderAreRefused) {
  // A real file outside resources/ that an escape would reach.
  std::ofstream(root_ / "secret.json") << R"({"mass": 1})";
  // The length is passed because a plain C string would end at the NUL and leave just "a".
  const std::string withNul("a\0b", 3);
  // The list covers climbing out directly and through a subfolder, absolute paths, backslashes, an
  // embedded NUL and an empty path. The second absolute path names a file that exists, so a null
  // result there cannot be put down to a missing file.
  for (const std::string& path : {std::string("../secret"), std::string("a/../../secret"), std::string(".."),
                                 std::string("/etc/passwd"), (root_ / "secret").string(), std::string("a\\..\\secret"),
                                 withNul, std::string("")}) {
    // A new capture for each path keeps the count of one error separate for each.
    Log::Capture log;
    EXPECT_EQ(Resources::Load<TestSettings>(path), nullptr) << path;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << path;
    EXPECT_TRUE(log.Contains("refused resource path")) << path;
    EXPECT_FALSE(Resources::Exists(path));
    EXPECT_TRUE(Resources::FileFor(path).empty());
  }
  // Dots inside names are fine.
  Write("a..b/x.y", "{}");
  // Only a component that is exactly two dots climbs; in a..b they are part of the name.
  EXPECT_NE(Resources::Load<TestSettings>("a..b/x.y"), nullptr);
}

TEST_F(ResourcesTest, RequiredAssetsAreCheckedAtStartUp) {
  Write("VMX Assets/VMX_Settings", "{}");
  Write("VMX Assets/VMX_GroundMaterials", "{ broken");
  Log::Capture log;
  // An empty object is enough for a required asset, since every field of TestSettings has a
  // default.
  EXPECT_TRUE(Resources::Require<TestSettings>("VMX Assets/VMX_Settings"));
  EXPECT_EQ(log.size(), 0u);

  // Unlike a plain Load, which stays quiet about a missing file, Require logs it.
  EXPECT_FALSE(Resources::Require<TestSettings>("VMX Assets/VMX_InitialSettings"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].text,
            "missing required asset: " + (root_ / "resources/VMX Assets/VMX_InitialSettings.json").string());
  log.Clear();

  // The check goes on after a failure: of the three paths one is good, one is malformed and one is
  // missing, so a single run reports both problems.
  EXPECT_FALSE(Resources::CheckRequired(
      {"VMX Assets/VMX_Settings", "VMX Assets/VMX_GroundMaterials", "VMX Assets/VMX_ChangableWheels"}));
  EXPECT_EQ(log.size(), 2u);  // the malformed file's own error and the missing one
  EXPECT_EQ(log.CountContaining("missing required asset: "), 1u);
  EXPECT_EQ(log.CountContaining("malformed JSON"), 1u);
  EXPECT_TRUE(Resources::CheckRequired(std::vector<std::string>{"VMX Assets/VMX_Settings"}));
}

// Nesting is refused while parsing: a file 100,000 levels deep used to overflow the stack when the
// parsed tree was copied (every required asset is), before the game's first frame.
TEST_F(ResourcesTest, NestingDeeperThanTheLimitIsRefusedWithOneLineNamingTheFile) {
  // Repeats the opening and closing text around inner, so two levels of brackets with nothing
  // inside give [[]].
  auto nested = [](int levels, const char* open, const char* close, const char* inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  // Each shape is tried exactly at the limit and beyond it, so an error of one level shows. The
  // last case has over 200 brackets inside strings and a comment but only one real level, so
  // counting characters without following the syntax would refuse it.
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"arrays at the limit", nested(engine::kMaxJsonDepth, "[", "]", ""), true},
      {"objects at the limit", nested(engine::kMaxJsonDepth, "{\"a\":", "}", "1"), true},
      {"one level more", "\n" + nested(engine::kMaxJsonDepth + 1, "[", "]", ""), false},
      {"arrays 100,000 deep", nested(100000, "[", "]", ""), false},
      {"objects 100,000 deep", nested(100000, "{\"a\":", "}", "1"), false},
      {"brackets in strings and comments do not count",
       "/* [[[[ */ {\"k\": \"" + std::string(200, '[') + "\", \"j\": \"\\\"[[[\"}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one resource path, so the previous result has to be dropped first.
    Resources::Reset();
    const fs::path file = Write("deep", c.text);
    Log::Capture log;
    EXPECT_EQ(Resources::LoadJson("deep").has_value(), c.loads);
    // This asks for the same file a second time. For a refused file the log must still hold one
    // line afterwards, so Require may not add its own.
    EXPECT_EQ(Resources::Require<nlohmann::json>("deep"), c.loads);
    if (c.loads) {
      EXPECT_EQ(log.size(), 0u);
      continue;
    }
    ASSERT_EQ(log.size(), 1u);
    const std::string line = log.entries()[0].text;
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find("nested deeper than 64 levels"), std::string::npos) << line;
  }
  // Where: the bracket that opens level 65.
  Resources::Reset();
  Write("deep", "{\n\"a\":\n" + nested(100, "[", "]", ""));
  Log::Capture log;
  EXPECT_FALSE(Resources::LoadJson("deep"));
  EXPECT_TRUE(log.Contains("at line 3, column 64")) << log.entries()[0].text;
}

// The line of a bad field comes from a second walk over the text. It keeps no paths, so a file of
// deep or wide nesting with long keys costs memory in proportion to its size, not its square (a
// 600 KB file once took 21.5 GB).
TEST_F(ResourcesTest, FieldLinesAreFoundInOneLinearWalk) {
  const std::string text =
      "{\"a\": [1,\n {\"b\": 2}],\n"
      " \"c\": {\"d\": [[0],\n [1, 2]]},\n"
      " \"e\\u00e9\\\"\": 3, // a note\n"
      " \"\": {\"x\": 4},\n"
      " \"f\": {\"a\": 5}\n}";
  ResourceContext context("t", "t.json", text);
  // A line of 0 means the path does not exist: a[2] and c.d[1][2] are past the end of their
  // arrays, and b exists only inside a[1], not at the root.
  const struct {
    const char* field;
    int line;
  } cases[] = {{"a", 1},          {"a[0]", 1}, {"a[1]", 2},     {"a[1].b", 2}, {"c.d[1][1]", 4}, {"c.d[0]", 3},
               {"e\u00e9\"", 5}, {"x", 6},    {"f.a", 7},      {"a[2]", 0},   {"c.d[1][2]", 0}, {"b", 0},
               {"f.b", 0},        {"c.d.x", 0}};
  for (const auto& c : cases) EXPECT_EQ(context.LineOf(c.field), c.line) << c.field;

  // 100,000 levels deep (each path as long as its depth)...
  std::string deep, path = "a";
  for (int i = 0; i < 100000; ++i) deep += "{\"a\":\n";
  deep += "1";
  for (int i = 0; i < 100000; ++i) deep += "}";
  for (int i = 1; i < 100000; ++i) path += ".a";
  EXPECT_EQ(ResourceContext("d", "d.json", deep).LineOf(path), 100000);
  // ...and 20,000 fields under one 64 KB key.
  const std::string key(65536, 'k');
  std::string wide = "{\"" + key + "\": {";
  for (int i = 0; i < 20000; ++i) wide += (i ? ",\n\"f" : "\n\"f") + std::to_string(i) + "\": 1";
  wide += "}, \"last\": 2}";
  ResourceContext wideContext("w", "w.json", wide);
  EXPECT_EQ(wideContext.LineOf(key + ".f19999"), 20001);
  EXPECT_EQ(wideContext.LineOf("last"), 20001);
}

TEST_F(ResourcesTest, AssetDirComesFromTheEnvironmentWithoutAnOverride) {
  // SetUp installed an override, and it has to be removed for the environment variable to count.
  Application::SetAssetDir({});
  const char* saved = std::getenv("FURROW_ASSETS");
  // Copied because the pointer from getenv may stop being valid once setenv changes the variable.
  const std::string before = saved != nullptr ? saved : "";
  ::setenv("FURROW_ASSETS", root_.c_str(), 1);
  Write("env", R"({"gears": 2})");
  ASSERT_NE(Resources::Load<TestSettings>("env"), nullptr);
  // A variable that was unset is removed again rather than set to empty, so later tests see the
  // environment as it was.
  if (saved != nullptr) {
    ::setenv("FURROW_ASSETS", before.c_str(), 1);
  } else {
    ::unsetenv("FURROW_ASSETS");
  }
}

}  // namespace
