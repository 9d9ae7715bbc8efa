#include "gameplay/MissionStart.h"

#include <string>

#include "gameplay/GameKeys.h"
#include "platform/app/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

// Draws one entry of `list`, shows it and stores its index under `key`; an empty list draws nothing.
int Draw(const std::vector<engine::Ref<engine::SceneObject>>& list, std::string_view key,
         engine::Ref<engine::SceneObject>& chosen) {
  if (list.empty()) return 0;
  const int index = engine::Random::Range(0, static_cast<int>(list.size()));
  chosen = list[static_cast<std::size_t>(index)];
  if (chosen.exists()) chosen->SetActive(true);
  SetKey(key, index);
  return index;
}

}  // namespace

void MissionStart::Awake() {
  if (!instance.exists()) instance = engine::Ref<MissionStart>(this);
  // Shown as they were when the panel was made; not refreshed later.
  if (UserCoins.exists()) UserCoins->text = std::to_string(GetKey(keys::ucoins));
  if (AiCoins.exists()) AiCoins->text = std::to_string(GetKey(keys::aicoins));
}

void MissionStart::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void MissionStart::OnEnable() {
  ShowEntryAt(Avatar, keys::avatar);
  if (uName.exists()) uName->text = engine::SettingsStore::GetString(keys::name);
  if (CurrentLevel() != 0) {
    ShowEntryAt(AiAvatar, keys::aiavtr);
    ShowEntryAt(AiName, keys::ainme);
    return;
  }
  // A new run on this field: a new rival, kept for the field's later levels.
  aI = Draw(AiAvatar, keys::aiavtr, oa);
  nI = Draw(AiName, keys::ainme, on);
}

}  // namespace game
