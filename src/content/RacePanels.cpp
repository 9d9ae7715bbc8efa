#include "content/RacePanels.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/UiKit.h"
#include "gameplay/FInishFinal.h"
#include "gameplay/FailPanel.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "gameplay/MissionFinish.h"
#include "gameplay/MissionStart.h"
#include "gameplay/TractorWater.h"
#include "gameplay/WinnerPanel.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

using engine::Color;
using engine::Ref;
using engine::SceneObject;
using engine::Text;
using engine::Vector2;
using ui_kit::AddImage;
using ui_kit::Place;

const Color kInk{0.08f, 0.10f, 0.13f, 1.0f};
const Color kCard{0.98f, 0.96f, 0.90f, 0.97f};
const Color kShade{0.0f, 0.0f, 0.0f, 0.55f};
const Color kGreen{0.29f, 0.74f, 0.35f, 1.0f};
const Color kAmber{1.0f, 0.69f, 0.13f, 1.0f};
const Color kRed{0.88f, 0.30f, 0.28f, 1.0f};
const Color kSky{0.33f, 0.62f, 0.92f, 1.0f};

// The race's round buttons, in two short columns under the top bar: pause and music on the right,
// weather and controls on the left. Both stop above the on-screen pedals and steering (up to 600
// canvas units from the top on the reference height), and the step leaves each icon's caption clear
// of the next.
constexpr float kSideButton = 120.0f;
constexpr float kSideStep = 170.0f;
constexpr float kRightColumn = -80.0f;  // from the right edge
constexpr float kRightTop = -210.0f;
constexpr float kLeftColumn = 110.0f;   // from the left edge, under the player's progress bar
constexpr float kLeftTop = -330.0f;
// The watering button and its stop button sit between the right column and the pedals.
constexpr float kWaterRow = -470.0f;

Text* Label(SceneObject* parent, const std::string& name, const std::string& s, float size, const Color& color,
            Vector2 anchor = {0.5f, 0.5f}, Vector2 pos = {0, 0}, Vector2 box = {600, 80},
            engine::FontStyle style = engine::FontStyle::Bold, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
  return ui_kit::AddText(Place(name, parent, anchor, pos, box), s, size, style, color, align);
}

// A full-screen panel: a shade over the race, inactive until the race shows it.
SceneObject* Panel(SceneObject* canvas, const std::string& name, const Color& shade = kShade) {
  engine::RectTransform* rt = engine::RectTransform::Create(name, canvas, true);
  AddImage(rt, "", shade, false, /*raycast=*/true);  // swallows touches meant for the race below
  rt->sceneObject()->SetActive(false);
  return rt->sceneObject();
}

SceneObject* Card(SceneObject* panel, const std::string& name, Vector2 pos, Vector2 size, const Color& tint = kCard) {
  engine::RectTransform* rt = Place(name, panel, {0.5f, 0.5f}, pos, size);
  AddImage(rt, "panel", tint, true);
  return rt->sceneObject();
}

engine::Button* Btn(SceneObject* parent, const std::string& name, const std::string& caption, Vector2 anchor, Vector2 pos,
                    Vector2 size, const Color& tint, std::function<void()> onClick, const std::string& icon = "") {
  engine::RectTransform* rt = Place(name, parent, anchor, pos, size);
  AddImage(rt, icon.empty() ? "button" : "button_round", tint, icon.empty(), /*raycast=*/true);
  auto* b = rt->sceneObject()->AddComponent<engine::Button>();
  if (!icon.empty()) {
    engine::RectTransform* i = Place("Icon", rt->sceneObject(), {0.5f, 0.5f}, {0, 0}, {size.x * 0.6f, size.y * 0.6f});
    AddImage(i, icon, Color::white);
  }
  if (!caption.empty() && icon.empty()) Label(rt->sceneObject(), "Label", caption, 40.0f, kInk);
  if (!caption.empty() && !icon.empty()) {
    // Under an icon the caption sits on the race itself (sky, grass, dark furrows): a dark pill keeps
    // its white letters readable on any of them.
    engine::RectTransform* back = Place("CaptionBack", rt->sceneObject(), {0.5f, 0.0f}, {0, -18.0f}, {size.x, 34});
    AddImage(back, "button", Color(0.08f, 0.1f, 0.13f, 0.6f), true);
    Label(rt->sceneObject(), "Label", caption, 22.0f, Color::white, {0.5f, 0.0f}, {0, -18.0f}, {size.x, 40});
  }
  b->onClick.AddListener(std::move(onClick));
  return b;
}

// A slider counting worked patches, its fill in the side's colour.
engine::Slider* Progress(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, float max, const Color& fill) {
  engine::RectTransform* rt = Place(name, parent, anchor, pos, {520, 36});
  AddImage(rt, "slider_track", Color(0.1f, 0.12f, 0.15f, 0.85f), true);
  engine::RectTransform* area = engine::RectTransform::Create("Fill Area", rt->sceneObject(), true);
  engine::RectTransform* f = engine::RectTransform::Create("Fill", area->sceneObject(), true);
  AddImage(f, "slider_fill", fill, true);
  auto* s = rt->sceneObject()->AddComponent<engine::Slider>();
  s->fillRect = Ref<engine::RectTransform>(f);
  s->minValue = 0.0f;
  s->maxValue = max;
  s->wholeNumbers = true;
  s->setInteractable(false);  // a score, not a control
  s->SetValueWithoutNotify(0.0f);
  return s;
}

// One portrait per avatar index, all inactive: the panels activate the stored one.
std::vector<Ref<SceneObject>> Avatars(SceneObject* parent, const std::string& prefix, Vector2 pos, float size) {
  std::vector<Ref<SceneObject>> out;
  for (int i = 0; i < kAvatarCount; ++i) {
    engine::RectTransform* rt = Place(prefix + std::to_string(i), parent, {0.5f, 0.5f}, pos, {size, size});
    AddImage(rt, "avatar_" + std::to_string(i), Color::white);
    rt->sceneObject()->SetActive(false);
    out.emplace_back(rt->sceneObject());
  }
  return out;
}

std::vector<Ref<SceneObject>> NameLabels(SceneObject* parent, const std::string& prefix, Vector2 anchor, Vector2 pos,
                                         float size, const Color& color) {
  std::vector<Ref<SceneObject>> out;
  int i = 0;
  for (const std::string& n : RivalNames()) {
    Text* t = Label(parent, prefix + std::to_string(i++), n, size, color, anchor, pos, {420, 60});
    t->sceneObject()->SetActive(false);
    out.emplace_back(t->sceneObject());
  }
  return out;
}

// Stars that pulse in turn on the outcome cards.
std::vector<Ref<SceneObject>> Stars(SceneObject* card, float y) {
  std::vector<Ref<SceneObject>> out;
  for (int i = 0; i < 3; ++i) {
    // A little right of centre, clear of the portrait.
    engine::RectTransform* rt = Place("Star" + std::to_string(i), card, {0.5f, 0.5f}, {40.0f + (i - 1) * 110.0f, y}, {90, 90});
    AddImage(rt, "icon_coin", Color::white);
    out.emplace_back(rt->sceneObject());
  }
  return out;
}

// A result panel (level complete or failed): the outcome banners, both coin balances and the
// next / replay / home buttons.
MissionFinish* ResultPanel(SceneObject* canvas, const std::string& name, Manager& m) {
  SceneObject* panel = Panel(canvas, name, Color(0, 0, 0, 0.0f));
  SceneObject* card = Card(panel, "ResultCard", {0, -330}, {1100, 330});
  auto* f = panel->AddComponent<MissionFinish>();
  Text* win = Label(card, "Winner", "Field finished first!", 50, kGreen, {0.5f, 1.0f}, {0, -50});
  win->sceneObject()->SetActive(false);
  Text* lose = Label(card, "Looser", "The rival finished first", 50, kRed, {0.5f, 1.0f}, {0, -50});
  lose->sceneObject()->SetActive(false);
  f->Winner = Ref<SceneObject>(win->sceneObject());
  f->Looser = Ref<SceneObject>(lose->sceneObject());
  f->UserCoins = Ref<Text>(Label(card, "UserCoins", "0", 40, kInk, {0.25f, 0.55f}, {0, 0}, {300, 60}));
  Label(card, "UserCoinsCaption", "Your coins", 26, kInk, {0.25f, 0.55f}, {0, 45}, {300, 40}, engine::FontStyle::Normal);
  f->AiCoins = Ref<Text>(Label(card, "AiCoins", "0", 40, kInk, {0.75f, 0.55f}, {0, 0}, {300, 60}));
  Label(card, "AiCoinsCaption", "Rival coins", 26, kInk, {0.75f, 0.55f}, {0, 45}, {300, 40}, engine::FontStyle::Normal);
  Manager* mp = &m;
  engine::Button* next = Btn(card, "NextBtn", "Next", {0.5f, 0.0f}, {170, 80}, {280, 100}, kGreen, [mp] { mp->NextBtn(); });
  next->sceneObject()->SetActive(false);
  f->NextBtn = Ref<SceneObject>(next->sceneObject());
  // The replay buttons sit in holders named after the panel's fields; the buttons inside are
  // named after the operation they call.
  engine::RectTransform* pagt = Place("Pagt", card, {0.5f, 0.0f}, {-170, 80}, {280, 100});
  Btn(pagt->sceneObject(), "RestartBtn", "Replay", {0.5f, 0.5f}, {0, 0}, {280, 100}, kAmber, [mp] { mp->RestartBtn(); });
  pagt->sceneObject()->SetActive(false);
  f->Pagt = Ref<SceneObject>(pagt->sceneObject());
  engine::RectTransform* again = Place("PlayAgian", card, {0.5f, 0.0f}, {0, 80}, {320, 100});
  Btn(again->sceneObject(), "RestartBtn", "Play again", {0.5f, 0.5f}, {0, 0}, {320, 100}, kAmber, [mp] { mp->RestartBtn(); });
  again->sceneObject()->SetActive(false);
  f->PlayAgian = Ref<SceneObject>(again->sceneObject());
  Btn(card, "HomeBtn", "", {1.0f, 0.0f}, {-90, 80}, {110, 110}, Color::white, [mp] { mp->HomeBtn(); }, "icon_home");
  return f;
}

}  // namespace

const std::vector<std::string>& RivalNames() {
  static const std::vector<std::string> names{"Balwant", "Heike", "Amelie", "Kenji", "Farida", "Gurdeep", "Jonas", "Yuki", "Rashid"};
  return names;
}

SceneObject* BuildRacePanels(Manager& m, RaceField field, int patchTarget, int rivalTarget,
                             const std::vector<TractorWater*>& waters) {
  const bool rice = field == RaceField::Rice;
  Manager* mp = &m;
  engine::RectTransform* canvasRect = engine::RectTransform::Create("Canvas", nullptr, true);
  SceneObject* canvas = canvasRect->sceneObject();
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 10;  // over the driving HUD

  // --- top bar: both sides' progress, names and the level ---------------------------------------
  // Below the driving HUD's scheme picker, which holds the top-left corner.
  engine::RectTransform* bar = Place("TopBar", canvas, {0.5f, 1.0f}, {0, -116}, {1880, 130}, {0.5f, 1.0f});
  SceneObject* top = bar->sceneObject();
  m.Progress = Ref<engine::Slider>(Progress(top, "Progress", {0.0f, 0.5f}, {300, -20}, float(patchTarget), kGreen));
  m.pnametxt = Ref<Text>(Label(top, "pnametxt", "Player", 32, Color::white, {0.0f, 0.5f}, {300, 30}, {520, 44}));
  // The rival's side stops short of the pause button at the top of the right-hand column.
  m.AiProgress = Ref<engine::Slider>(Progress(top, "AiProgress", {1.0f, 0.5f}, {-420, -20}, float(rivalTarget), kRed));
  engine::RectTransform* names = Place("ainame", top, {1.0f, 0.5f}, {-420, 30}, {520, 44});
  m.ainame = NameLabels(names->sceneObject(), "ainame", {0.5f, 0.5f}, {0, 0}, 32, Color::white);
  engine::RectTransform* stage = Place("StageBox", top, {0.5f, 0.5f}, {0, 0}, {260, 110});
  AddImage(stage, "panel_dark", Color::white, true);
  Label(stage->sceneObject(), "StageCaption", rice ? "RICE  LEVEL" : "CORN  LEVEL", 24, Color::white, {0.5f, 1.0f}, {0, -24}, {240, 30});
  m.Stagesin = Ref<Text>(Label(stage->sceneObject(), "Stagesin", "1", 56, kAmber, {0.5f, 0.0f}, {0, 38}, {240, 64}));

  // --- race buttons ----------------------------------------------------------------------------
  const Vector2 right{1.0f, 1.0f}, left{0.0f, 1.0f};
  const Vector2 side{kSideButton, kSideButton};
  auto rightSlot = [](int i) { return Vector2(kRightColumn, kRightTop - kSideStep * static_cast<float>(i)); };
  auto leftSlot = [](int i) { return Vector2(kLeftColumn, kLeftTop - kSideStep * static_cast<float>(i)); };
  Btn(canvas, "PauseBtnFun", "", right, rightSlot(0), side, Color::white, [mp] { mp->PauseBtnFun(); }, "icon_pause");
  Btn(canvas, "MusicControl", "Music", right, rightSlot(1), side, Color::white, [mp] { mp->MusicControl(); }, "icon_sound");
  // Each pair below shares a slot: the holder of the choice not in use is the one shown.
  auto holder = [&](const char* name, int i, const char* button, const char* caption, const char* icon,
                    std::function<void()> onClick) {
    engine::RectTransform* h = Place(name, canvas, left, leftSlot(i), side);
    Btn(h->sceneObject(), button, caption, {0.5f, 0.5f}, {0, 0}, side, Color::white, std::move(onClick), icon);
    return h->sceneObject();
  };
  m.RainsBtn = Ref<SceneObject>(holder("RainsBtn", 0, "WeatherControll1", "Rain", "weather_rain", [mp] { mp->WeatherControll(1); }));
  SceneObject* day = holder("DayBtn", 0, "WeatherControll0", "Sunny", "weather_sunny", [mp] { mp->WeatherControll(0); });
  day->SetActive(false);
  m.DayBtn = Ref<SceneObject>(day);
  m.Stering = Ref<SceneObject>(holder("Stering", 1, "StearingBtn", "Wheel", "icon_restart", [mp] { mp->StearingBtn(); }));
  m.Rightlft = Ref<SceneObject>(holder("Rightlft", 1, "RightLeftBtn", "Buttons", "icon_back", [mp] { mp->RightLeftBtn(); }));

  // The watering button (with its attention wobble) and its stop button, for the live tractor.
  auto live = [] { return TractorWater::instance.get(); };
  engine::Button* btn = Btn(canvas, "Btn", "Water", right, {-250, kWaterRow}, {150, 150}, kSky, [live] {
    if (TractorWater* w = live()) w->WaterFun();
  }, "icon_play");
  auto* anim = btn->sceneObject()->AddComponent<engine::Animation>();
  anim->AddClip(engine::AnimationClip::Swing("Attention", engine::Vector3(0, 0, 8), 0.8f));
  anim->setEnabled(false);
  for (TractorWater* w : waters) w->Btn = Ref<SceneObject>(btn->sceneObject());
  Btn(canvas, "Wateroff", "Stop", right, {-440, kWaterRow}, {110, 110}, Color::white, [live] {
    if (TractorWater* w = live()) w->Wateroff();
  }, "icon_close");

  // --- intro (first level of a field) -----------------------------------------------------------
  SceneObject* intro = Panel(canvas, "StartLoading", Color(0.1f, 0.16f, 0.08f, 0.85f));
  SceneObject* introCard = Card(intro, "IntroCard", {0, 0}, {1200, 600});
  Label(introCard, "Title", rice ? "The Rice Field" : "The Corn Field", 80, kInk, {0.5f, 1.0f}, {0, -90}, {1100, 100});
  Label(introCard, "Task", rice ? "Plough, flood, sow, spray and reap your paddy before the rival does."
                                : "Plough, ridge, sow, water, spray and harvest your corn before the rival does.",
        34, kInk, {0.5f, 0.5f}, {0, 10}, {1000, 120}, engine::FontStyle::Normal);
  Label(introCard, "Hint", "Work every patch of your strip - the rival works the one beside it.", 28, Color(0.3f, 0.3f, 0.3f, 1),
        {0.5f, 0.0f}, {0, 100}, {1000, 60}, engine::FontStyle::Normal);
  m.StartLoading = Ref<SceneObject>(intro);

  // --- versus -----------------------------------------------------------------------------------
  SceneObject* vs = Panel(canvas, "VSp", Color(0.05f, 0.07f, 0.12f, 0.8f));
  SceneObject* vsCard = Card(vs, "VersusCard", {0, 0}, {1500, 640});
  auto* start = vs->AddComponent<MissionStart>();
  start->Avatar = Avatars(vsCard, "Avatar", {-450, 60}, 300);
  start->uName = Ref<Text>(Label(vsCard, "uName", "Player", 44, kInk, {0.5f, 0.5f}, {-450, -150}, {500, 60}));
  start->UserCoins = Ref<Text>(Label(vsCard, "UserCoins", "0", 36, kAmber, {0.5f, 0.5f}, {-450, -220}, {400, 50}));
  Label(vsCard, "Versus", "VS", 120, kRed, {0.5f, 0.5f}, {0, 40}, {300, 150});
  start->AiAvatar = Avatars(vsCard, "AiAvatar", {450, 60}, 300);
  start->AiName = NameLabels(vsCard, "AiName", {0.5f, 0.5f}, {450, -150}, 44, kInk);
  start->AiCoins = Ref<Text>(Label(vsCard, "AiCoins", "0", 36, kAmber, {0.5f, 0.5f}, {450, -220}, {400, 50}));
  m.VSp = Ref<SceneObject>(vs);

  // --- finish: the display with its win and loss cards, and the two result panels ----------------
  SceneObject* display = Panel(canvas, "DisplayP", Color(0, 0, 0, 0.35f));
  auto* finish = display->AddComponent<FInishFinal>();
  // Top to bottom between the race's top bar and the result panel that opens under them: the
  // title, then the outcome card (portrait left; title, name and coins right; the stars below).
  Label(display, "Finished", "FINISH!", 90, Color::white, {0.5f, 1.0f}, {0, -285}, {900, 100});
  const Vector2 cardPos{0, 35}, cardSize{900, 320}, portrait{-260, 10}, title{120, -60}, name{120, 20}, coins{120, -40};
  SceneObject* win = Card(display, "Win", cardPos, cardSize, Color(0.93f, 0.98f, 0.9f, 0.97f));
  auto* winner = win->AddComponent<WinnerPanel>();
  winner->Avatar = Avatars(win, "Avatar", portrait, 220);
  Label(win, "WinTitle", "YOU WIN!", 64, kGreen, {0.5f, 1.0f}, title, {560, 80});
  winner->Name = Ref<Text>(Label(win, "Name", "Player", 40, kInk, {0.5f, 0.5f}, name, {560, 60}));
  winner->Totlcoins = Ref<Text>(Label(win, "Totlcoins", "0", 40, kAmber, {0.5f, 0.5f}, coins, {560, 50}));
  winner->AnimatnObj = Stars(win, -110);
  win->SetActive(false);
  SceneObject* lost = Card(display, "Lost", cardPos, cardSize, Color(0.99f, 0.92f, 0.9f, 0.97f));
  auto* failed = lost->AddComponent<FailPanel>();
  failed->AiAvatar = Avatars(lost, "AiAvatar", portrait, 220);
  Label(lost, "LostTitle", "RIVAL WINS", 64, kRed, {0.5f, 1.0f}, title, {560, 80});
  failed->AiName = NameLabels(lost, "AiName", {0.5f, 0.5f}, name, 40, kInk);
  failed->AiCoins = Ref<Text>(Label(lost, "AiCoins", "0", 40, kAmber, {0.5f, 0.5f}, coins, {560, 50}));
  failed->AnimatnObj = Stars(lost, -110);
  lost->SetActive(false);
  finish->Win = Ref<SceneObject>(win);
  finish->Lost = Ref<SceneObject>(lost);
  m.DisplayP = Ref<SceneObject>(display);
  m.Complete = Ref<SceneObject>(ResultPanel(canvas, "Complete", m)->sceneObject());
  m.FailLevel = Ref<SceneObject>(ResultPanel(canvas, "FailLevel", m)->sceneObject());

  // --- pause and loading ------------------------------------------------------------------------
  SceneObject* pause = Panel(canvas, "PausePanel");
  SceneObject* pauseCard = Card(pause, "PauseCard", {0, 0}, {800, 740});
  Label(pauseCard, "Title", "Paused", 72, kInk, {0.5f, 1.0f}, {0, -80}, {700, 90});
  Btn(pauseCard, "ResumeBtn", "Resume", {0.5f, 0.5f}, {0, 150}, {420, 100}, kGreen, [mp] { mp->ResumeBtn(); });
  Btn(pauseCard, "RestartBtn", "Restart", {0.5f, 0.5f}, {0, 30}, {420, 100}, kAmber, [mp] { mp->RestartBtn(); });
  Btn(pauseCard, "PracticeModd", "Practice", {0.5f, 0.5f}, {0, -90}, {420, 100}, kSky, [mp] { mp->PracticeModd(); });
  Btn(pauseCard, "HomeBtn", "Home", {0.5f, 0.5f}, {0, -210}, {420, 100}, Color::white, [mp] { mp->HomeBtn(); });
  m.PausePanel = Ref<SceneObject>(pause);

  SceneObject* loading = Panel(canvas, "LoadingPanel", Color(0.06f, 0.08f, 0.1f, 0.96f));
  Label(loading, "Loading", "Loading...", 72, Color::white, {0.5f, 0.5f}, {0, 0}, {800, 100});
  m.LoadingPanel = Ref<SceneObject>(loading);
  return canvas;
}

}  // namespace game
