#include "content/RaceMusic.h"

#include "content/audio/SoundLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"

namespace game {

void RaceMusic::OnEnable() {
  auto* source = sceneObject()->GetComponent<engine::AudioSource>();
  if (!source) source = sceneObject()->AddComponent<engine::AudioSource>();
  source->loop = true;
  if (!source->clip()) {
    // Not rendered yet: nothing plays this time, the next switch-on finds it.
    if (engine::AudioClipRef clip = SoundLibrary::Instance().Find(piece)) source->setClip(clip);
  }
  if (source->clip() && !source->isPlaying()) source->Play();
}

}  // namespace game
