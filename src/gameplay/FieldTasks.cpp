/*
 * Runs the race on both fields from tables: a patch is dressed for the level, later matches an
 * implement's tag to a task, and a tractor's frame update compares the resulting count with its
 * target. The counts live in two sliders of the manager, so without a manager nothing is counted
 * and no race finishes. A reaction sets the side's check, adds one and disables the patch;
 * FinishOnTarget needs both the check and the count before it calls Finish. Preparation has to
 * come before the reaction, because a task's steps change just the stages they name and leave the
 * others as they were.
 */
#include "gameplay/FieldTasks.h"

#include <array>
#include <iterator>

#include "gameplay/ChonaAI.h"
#include "gameplay/ChoonaField.h"
#include "gameplay/CornAiField.h"
#include "gameplay/CornField.h"
#include "gameplay/GameKeys.h"
#include "gameplay/Manager.h"
#include "platform/animation/Animation.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Slider.h"

namespace game::fields {

using engine::SceneObject;

void SetStage(SceneObject* patch, int index, bool active) {
  // The negative test comes before the cast: -1 would turn into a huge unsigned index, and the
  // padding entries of Steps rely on being skipped here.
  if (!patch || index < 0) return;
  if (SceneObject* stage = patch->GetChild(static_cast<std::size_t>(index))) stage->SetActive(active);
}

void SetActive(const engine::Ref<SceneObject>& obj, bool active) {
  if (SceneObject* o = obj.get()) o->SetActive(active);
}

void ToolEffect(engine::Collider* implement) {
  if (!engine::Exists(implement) || !implement->sceneObject()) return;
  if (SceneObject* effect = implement->sceneObject()->GetChild(0)) effect->SetActive(true);
}

void EnableAnimation(const engine::Ref<SceneObject>& part, bool on) {
  if (SceneObject* o = part.get())
    if (auto* anim = o->GetComponent<engine::Animation>()) anim->setEnabled(on);
}

// Switches one entry on and leaves the others alone, so the implements of other levels must
// already be hidden in the scene.
void FitImplement(const engine::Ref<SceneObject>* byLevel, int count, int level) {
  if (level < 0 || level >= count) return;
  SetActive(byLevel[level], true);
}

void FitRiceImplement(const engine::Ref<SceneObject> (&byLevel)[5], const engine::Ref<SceneObject>& chona) {
  const int level = RiceLevel();
  FitImplement(byLevel, 5, level);
  // Level 2 is the seeding level, the third entry of byLevel.
  if (level == 2) SetActive(chona, true);
}

void FitCornImplement(const engine::Ref<SceneObject> (&byLevel)[6]) { FitImplement(byLevel, 6, CornLevel()); }

namespace {

// One stage of a patch shown or hidden; stage -1 pads a short list.
struct StageStep {
  int stage = -1;
  bool show = false;
};
using Steps = std::array<StageStep, 4>;

void Apply(SceneObject* patch, const Steps& steps) {
  for (const StageStep& s : steps) SetStage(patch, s.stage, s.show);
}

// What a patch shows before the race, by level. The order of the steps is the order the stages
// are switched in.
struct Preparation {
  Steps steps;
  bool whitenCrop;
};

// Indexed by level. The empty row leaves a level 0 patch as the scene has it. A row sets up what
// the level's task expects: level 3 shows stages 1 and 3 and hides 0, then the "Spray" task swaps
// 3 for 4, so 1 and 4 remain.
constexpr Preparation kRicePreparation[] = {
    {{}, false},
    {{{{1, true}, {0, false}}}, true},
    {{{{2, true}, {0, false}}}, true},
    {{{{1, true}, {3, true}, {0, false}}}, true},
    {{{{5, true}, {0, false}, {1, true}}}, false},
};
// The rival's rice patches keep the crop material as it is and ready the harvest level their way.
constexpr Steps kRivalRiceHarvest = {{{1, true}, {5, true}, {0, false}}};

// Indexed by level like the rice table. Level 4 shows stages 2 and 5 and hides 0; "Spray" then
// swaps 5 for 6, which is also the stage level 5 starts from before "Cutting".
constexpr Steps kCornPreparation[] = {
    {},
    {{{1, true}, {0, false}}},
    {{{2, true}, {1, true}, {0, false}}},
    {{{1, true}, {2, true}, {4, true}, {0, false}}},
    {{{2, true}, {5, true}, {0, false}}},
    {{{2, true}, {6, true}, {0, false}}},
};

// How a patch answers the implement of a task: its stage steps, then the implement's tool effect,
// or for seeding the seeder's own motion (rice) or nothing at all (corn).
enum class Effect { Tool, SeederMotion, None };
struct Task {
  std::string_view tag;       // the player's implement (and on the corn field the rival's too)
  std::string_view rivalTag;  // the rival's rice implement
  Steps steps;
  Effect effect;
};

// Looked up by tag, not by level, so the order of the rows carries no meaning for a reaction. A
// new task needs a tag that no other row uses for the same side.
constexpr Task kRiceTasks[] = {
    {"Hall", "AIHall", {{{0, false}, {1, true}}}, Effect::Tool},
    {"water", "AIWater", {{{1, false}, {2, true}}}, Effect::Tool},
    {"Seed", "AISeed", {{{3, true}, {2, true}}}, Effect::SeederMotion},
    {"Spray", "AISpray", {{{3, false}, {4, true}}}, Effect::Tool},
    {"Cutting", "AICutting", {{{5, false}, {6, true}, {7, true}}}, Effect::Tool},
};

// Both tag columns are equal, which lets React pick a column by side and still answer the same
// implements for both sides.
constexpr Task kCornTasks[] = {
    {"Hall", "Hall", {{{0, false}, {1, true}}}, Effect::Tool},
    {"Kayari", "Kayari", {{{2, true}}}, Effect::Tool},
    {"Seed", "Seed", {{{3, true}}}, Effect::None},
    {"water", "water", {{{5, true}, {4, false}, {3, false}}}, Effect::Tool},
    {"Spray", "Spray", {{{5, false}, {6, true}}}, Effect::Tool},
    {"Cutting", "Cutting", {{{6, false}, {7, true}, {8, true}}}, Effect::Tool},
};

// Sets the colour on the manager's one material, so repeating it for patch after patch changes
// nothing further.
void WhitenCrop() {
  if (Manager* m = Manager::Instance.get())
    if (m->NewMat) m->NewMat->color = engine::Color::white;
}

engine::Slider* Counter(Side side) {
  Manager* m = Manager::Instance.get();
  if (!m) return nullptr;
  return side == Side::Player ? m->Progress.get() : m->AiProgress.get();
}

// Shared by both fields; N is taken from the table passed in. Returns true just when the patch was
// worked, and a patch can be worked once because it disables itself at the end.
template <std::size_t N>
bool React(const Task (&tasks)[N], engine::Component* patch, std::string_view tag, engine::Collider* implement,
           Side side, bool* check, const engine::Ref<SceneObject>& chona) {
  const Task* task = nullptr;
  for (const Task& t : tasks)
    if ((side == Side::Player ? t.tag : t.rivalTag) == tag) task = &t;
  // Leaves before anything is changed, so an implement of another kind does not use the patch up.
  if (!task) return false;
  // Null when the side's tractor does not exist; the patch is still worked and counted then.
  if (check) *check = true;
  Apply(patch->sceneObject(), task->steps);
  if (task->effect == Effect::Tool) ToolEffect(implement);
  if (task->effect == Effect::SeederMotion) EnableAnimation(chona);
  // Counted, then stopped for good: the next implement to pass finds no collider to touch.
  if (engine::Slider* s = Counter(side)) s->setValue(s->value() + 1.0f);
  if (auto* box = patch->GetComponent<engine::BoxCollider>()) box->setEnabled(false);
  // The patches' trigger handlers return early on a disabled component, so this stops the patch
  // even if it has no box collider.
  patch->setEnabled(false);
  return true;
}

// The manager's lists may hold patches of either field, so both component types are tried on each
// object and a missing one is skipped. Empty references are passed over.
template <class PatchA, class PatchB>
void StopPatches(const std::vector<engine::Ref<SceneObject>>& patches, bool disableColliders) {
  for (const auto& ref : patches) {
    SceneObject* p = ref.get();
    if (!p) continue;
    if (auto* a = p->GetComponent<PatchA>()) a->setEnabled(false);
    if (auto* b = p->GetComponent<PatchB>()) b->setEnabled(false);
    if (disableColliders)
      if (auto* box = p->GetComponent<engine::BoxCollider>()) box->setEnabled(false);
  }
}

}  // namespace

void PrepareRicePatch(SceneObject* patch, int level, Side side) {
  if (level < 0 || level >= static_cast<int>(std::size(kRicePreparation))) return;
  const Preparation& prep = kRicePreparation[level];
  // Ends with the same stages shown as the player's row (1 and 5 on, 0 off), switched in a
  // different order. The range check above must stay first, since the table is indexed before this
  // test.
  if (side == Side::Rival && level == 4) {
    Apply(patch, kRivalRiceHarvest);
    return;
  }
  Apply(patch, prep.steps);
  if (prep.whitenCrop && side == Side::Player) WhitenCrop();
}

void PrepareCornPatch(SceneObject* patch, int level) {
  if (!patch) return;
  // The crop rows of stage 2 are scenery until the patch is worked; they must not trigger anything.
  if (SceneObject* rows = patch->GetChild(2))
    for (std::size_t i = 0; i < rows->childCount(); ++i)
      if (auto* box = rows->GetChild(i)->GetComponent<engine::BoxCollider>()) box->setEnabled(false);
  // Checked after the rows are silenced, so their colliders go off at level 0 and at an unknown
  // level as well.
  if (level < 0 || level >= static_cast<int>(std::size(kCornPreparation))) return;
  // The seeding level shows the seeds in the crop material.
  if (level == 2)
    if (SceneObject* seeds = patch->GetChild(3)) {
      Manager* m = Manager::Instance.get();
      // The manager and its material are tested in the loop condition: if either is missing, the
      // loop ends at once and the seeds keep their own material.
      for (std::size_t i = 0; m && m->NewMat && i < seeds->childCount(); ++i)
        if (auto* r = seeds->GetChild(i)->GetComponent<engine::Renderer>()) r->setMaterial(m->NewMat);
    }
  Apply(patch, kCornPreparation[level]);
}

bool RiceReaction(engine::Component* patch, std::string_view tag, engine::Collider* implement, Side side,
                  bool* check, const engine::Ref<SceneObject>& chona) {
  return React(kRiceTasks, patch, tag, implement, side, check, chona);
}

bool CornReaction(engine::Component* patch, std::string_view tag, engine::Collider* implement, Side side,
                  bool* check) {
  // The empty reference stands in for the seeding motion, which no corn task asks for.
  return React(kCornTasks, patch, tag, implement, side, check, {});
}

float Progress(Side side) {
  engine::Slider* s = Counter(side);
  return s ? s->value() : 0.0f;
}

// Without a manager nothing happens, and the winner is not stored either.
void Finish(Side winner) {
  Manager* m = Manager::Instance.get();
  if (!m) return;
  if (winner == Side::Player) {
    SetActive(m->Complete, true);
    SetActive(m->DisplayP, true);
    SetKey(keys::WinnerCheck, kWinnerPlayer);
    SetActive(m->ControlerBtn, false);
    StopPatches<ChoonaField, CornField>(m->PlyrFasl, true);
    StopPatches<ChonaAI, CornAiField>(m->AiFasl, true);
  } else {
    SetActive(m->FailLevel, true);
    SetActive(m->DisplayP, true);
    SetActive(m->ControlerBtn, false);
    SetKey(keys::WinnerCheck, kWinnerRival);
    // With the colliders left on, triggers still reach these patches; the disabled components are
    // what keeps them from counting.
    StopPatches<ChoonaField, CornField>(m->PlyrFasl, false);
    StopPatches<ChonaAI, CornAiField>(m->AiFasl, false);
  }
}

// With a target of 185, a count of 184 returns and 185 finishes. Clearing the checks makes the
// next frame return at the first test, so Finish is not repeated. If both sides reach their
// targets in one frame, the tractor updated first wins, because it clears the other's check.
void FinishOnTarget(Side side, int target, bool& check, bool* otherSideCheck) {
  if (!check || Progress(side) < static_cast<float>(target)) return;
  Finish(side);
  check = false;
  if (otherSideCheck) *otherSideCheck = false;
}

// The zone is used up even when the level has no motion: the rival passes two entries, so at level
// 2 the zone disappears, nothing starts, and the result is still true.
bool AnimatorZone(engine::Collider* other, const engine::Ref<SceneObject>* byLevel, int count) {
  if (!engine::Exists(other) || !other->sceneObject() || !other->sceneObject()->CompareTag("animators")) return false;
  other->sceneObject()->SetActive(false);
  const int level = CornLevel();
  if (level >= 0 && level < count) EnableAnimation(byLevel[level]);
  return true;
}

}  // namespace game::fields
