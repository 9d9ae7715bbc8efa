#pragma once

#include <string>
#include <vector>

#include "content/audio/SoundDesign.h"

// Recipes for every effect that is not the engine: mechanical one-shots, tyre and air loops and the
// interface's small sounds. Each kind reads its numbers from the clip's parameters, with defaults.

namespace game::sound {

// Kinds there is a recipe for.
bool IsKnownKind(const std::string& kind);
// Kinds whose clips play as loops (and so are built to repeat without a seam).
bool IsLoopKind(const std::string& kind);

// The clip's samples (mono, at params.rate), peak at params.peak; empty for an unknown kind.
std::vector<float> MakeEffect(const ClipParams& params);

}  // namespace game::sound
