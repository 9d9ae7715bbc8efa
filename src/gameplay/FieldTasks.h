#pragma once

#include <string_view>

#include "platform/core/Ref.h"

namespace engine {
class Collider;
class Component;
class SceneObject;
}  // namespace engine

namespace game {

// The rules the patches and tractors of both fields share: what a patch shows for a level, how it
// reacts to an implement tag, and how a side's finish stops the race.
namespace fields {

enum class Side { Player, Rival };

// Child `index` of a patch (its stages) shown or hidden; a missing stage is skipped.
void SetStage(engine::SceneObject* patch, int index, bool active);
void SetActive(const engine::Ref<engine::SceneObject>& obj, bool active);
// The implement's tool effect: the first child of the object carrying the entering collider.
void ToolEffect(engine::Collider* implement);
// Plays (or stops) the motion of a part: enables its animation component.
void EnableAnimation(const engine::Ref<engine::SceneObject>& part, bool on = true);

// The implement of a level switched on; a level without an implement switches nothing.
void FitImplement(const engine::Ref<engine::SceneObject>* byLevel, int count, int level);
// The rice implement of "chonelevel" (plough, water, seeder, sprayer, cutter); the seeder brings
// its Chona motion along.
void FitRiceImplement(const engine::Ref<engine::SceneObject> (&byLevel)[5], const engine::Ref<engine::SceneObject>& chona);
// The corn implement of "cornlevel" (plough, Kayari, seeder, water, sprayer, cutter).
void FitCornImplement(const engine::Ref<engine::SceneObject> (&byLevel)[6]);

// Rice patch preparation for "chonelevel"; the rival's never recolours the crop material and
// prepares level 4 in its own order.
void PrepareRicePatch(engine::SceneObject* patch, int level, Side side);
// Corn patch preparation for "cornlevel" (both sides alike).
void PrepareCornPatch(engine::SceneObject* patch, int level);

// A patch's reaction to the tag of the collider that reached it. Tags of other tasks are ignored
// (false). Otherwise: *check := true (the side has started), the stage steps of the task, one more
// on the side's counter, and the patch stops for good (collider and component off), so it counts
// once whatever reaches it first. On the rice field each side answers its own tags (the rival's
// begin with "AI"), on the corn field both answer the same ones. `chona` is the seeding motion to
// start.
bool RiceReaction(engine::Component* patch, std::string_view tag, engine::Collider* implement, Side side,
                  bool* check, const engine::Ref<engine::SceneObject>& chona);
bool CornReaction(engine::Component* patch, std::string_view tag, engine::Collider* implement, Side side,
                  bool* check);

// Count of a side's counter (0 without a manager or slider).
float Progress(Side side);

// A finish: the side's panel and the finish display on, the driving controls off, the winner
// stored, and every patch of both sides stopped. The player's finish also switches the patches'
// colliders off; after the rival's they stay on.
void Finish(Side winner);

// A tractor's check of each frame: once it has started (`check`) and its counter holds `target`,
// the side finishes and neither side's check stays set, so the other side cannot finish after it.
void FinishOnTarget(Side side, int target, bool& check, bool* otherSideCheck);

// An "animators" zone reached by a corn tractor: the zone goes (it fires once) and the motion of
// the level starts (`byLevel[level]`, when the tractor has one for it). Other triggers: false.
bool AnimatorZone(engine::Collider* other, const engine::Ref<engine::SceneObject>* byLevel, int count);

}  // namespace fields
}  // namespace game
