#include "gameplay/FieldTasks.h"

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

void EnableAnimation(const engine::Ref<SceneObject>& part) {
  if (SceneObject* o = part.get())
    if (auto* anim = o->GetComponent<engine::Animation>()) anim->setEnabled(true);
}

void FitImplement(const engine::Ref<SceneObject>* implements, int count, int level) {
  if (level < 0 || level >= count) return;
  SetActive(implements[level], true);
}

namespace {

void WhitenCrop() {
  if (Manager* m = Manager::Instance.get())
    if (m->NewMat) m->NewMat->color = engine::Color::white;
}

engine::Slider* Counter(Side side) {
  Manager* m = Manager::Instance.get();
  if (!m) return nullptr;
  return side == Side::Player ? m->Progress.get() : m->AiProgress.get();
}

void CountPatch(engine::Component* patch, Side side) {
  if (engine::Slider* s = Counter(side)) s->setValue(s->value() + 1.0f);
  if (auto* box = patch->GetComponent<engine::BoxCollider>()) box->setEnabled(false);
  patch->setEnabled(false);
}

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
  const bool recolour = side == Side::Player;
  switch (level) {
    case 1:
      SetStage(patch, 1, true);
      SetStage(patch, 0, false);
      if (recolour) WhitenCrop();
      break;
    case 2:
      SetStage(patch, 2, true);
      SetStage(patch, 0, false);
      if (recolour) WhitenCrop();
      break;
    case 3:
      SetStage(patch, 1, true);
      SetStage(patch, 3, true);
      SetStage(patch, 0, false);
      if (recolour) WhitenCrop();
      break;
    case 4:
      if (side == Side::Player) {
        SetStage(patch, 5, true);
        SetStage(patch, 0, false);
        SetStage(patch, 1, true);
      } else {
        SetStage(patch, 1, true);
        SetStage(patch, 5, true);
        SetStage(patch, 0, false);
      }
      break;
    default:
      break;
  }
}

void PrepareCornPatch(SceneObject* patch, int level) {
  if (!patch) return;
  // The crop rows of stage 2 are scenery until the patch is worked; they must not trigger anything.
  if (SceneObject* rows = patch->GetChild(2))
    for (std::size_t i = 0; i < rows->childCount(); ++i)
      if (auto* box = rows->GetChild(i)->GetComponent<engine::BoxCollider>()) box->setEnabled(false);
  switch (level) {
    case 1:
      SetStage(patch, 1, true);
      SetStage(patch, 0, false);
      break;
    case 2:
      if (SceneObject* seeds = patch->GetChild(3)) {
        Manager* m = Manager::Instance.get();
        for (std::size_t i = 0; m && m->NewMat && i < seeds->childCount(); ++i)
          if (auto* r = seeds->GetChild(i)->GetComponent<engine::Renderer>()) r->setMaterial(m->NewMat);
      }
      SetStage(patch, 2, true);
      SetStage(patch, 1, true);
      SetStage(patch, 0, false);
      break;
    case 3:
      SetStage(patch, 1, true);
      SetStage(patch, 2, true);
      SetStage(patch, 4, true);
      SetStage(patch, 0, false);
      break;
    case 4:
      SetStage(patch, 2, true);
      SetStage(patch, 5, true);
      SetStage(patch, 0, false);
      break;
    case 5:
      SetStage(patch, 2, true);
      SetStage(patch, 6, true);
      SetStage(patch, 0, false);
      break;
    default:
      break;
  }
}

bool RiceReaction(engine::Component* patch, std::string_view tag, engine::Collider* implement, Side side,
                  bool* check, const engine::Ref<SceneObject>& chona) {
  enum { Hall, Water, Seed, Spray, Cutting, None } task = None;
  if (tag == "Hall") task = Hall;
  else if (tag == "water") task = Water;
  else if (tag == "Seed") task = Seed;
  else if (tag == "Spray") task = Spray;
  else if (tag == "Cutting") task = Cutting;
  if (task == None) return false;
  if (check) *check = true;
  SceneObject* p = patch->sceneObject();
  switch (task) {
    case Hall:
      SetStage(p, 0, false);
      SetStage(p, 1, true);
      ToolEffect(implement);
      break;
    case Water:
      SetStage(p, 1, false);
      SetStage(p, 2, true);
      ToolEffect(implement);
      break;
    case Seed:  // the seeder shows its own motion instead of a tool effect
      SetStage(p, 3, true);
      SetStage(p, 2, true);
      EnableAnimation(chona);
      break;
    case Spray:
      SetStage(p, 3, false);
      SetStage(p, 4, true);
      ToolEffect(implement);
      break;
    case Cutting:
      SetStage(p, 5, false);
      SetStage(p, 6, true);
      SetStage(p, 7, true);
      ToolEffect(implement);
      break;
    case None:
      break;
  }
  CountPatch(patch, side);
  return true;
}

bool CornReaction(engine::Component* patch, std::string_view tag, engine::Collider* implement, Side side,
                  bool* check) {
  enum { Hall, Kayari, Seed, Water, Spray, Cutting, None } task = None;
  if (tag == "Hall") task = Hall;
  else if (tag == "Kayari") task = Kayari;
  else if (tag == "Seed") task = Seed;
  else if (tag == "water") task = Water;
  else if (tag == "Spray") task = Spray;
  else if (tag == "Cutting") task = Cutting;
  if (task == None) return false;
  if (check) *check = true;
  SceneObject* p = patch->sceneObject();
  switch (task) {
    case Hall:
      SetStage(p, 0, false);
      SetStage(p, 1, true);
      ToolEffect(implement);
      break;
    case Kayari:
      SetStage(p, 2, true);
      ToolEffect(implement);
      break;
    case Seed:
      SetStage(p, 3, true);
      break;
    case Water:
      SetStage(p, 5, true);
      SetStage(p, 4, false);
      SetStage(p, 3, false);
      ToolEffect(implement);
      break;
    case Spray:
      SetStage(p, 5, false);
      SetStage(p, 6, true);
      ToolEffect(implement);
      break;
    case Cutting:
      SetStage(p, 6, false);
      SetStage(p, 7, true);
      SetStage(p, 8, true);
      ToolEffect(implement);
      break;
    case None:
      break;
  }
  CountPatch(patch, side);
  return true;
}

float Progress(Side side) {
  engine::Slider* s = Counter(side);
  return s ? s->value() : 0.0f;
}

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
    StopPatches<ChoonaField, CornField>(m->PlyrFasl, false);
    StopPatches<ChonaAI, CornAiField>(m->AiFasl, false);
  }
}

}  // namespace game::fields
