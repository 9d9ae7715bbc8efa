#pragma once

#include <string>

#include "platform/core/Component.h"

namespace game {

// One of the race's music objects: while its object is active it plays its piece in a loop. The
// pieces are rendered in the background, so the clip is looked up each time the object comes on
// rather than when the scene is built.
class RaceMusic : public engine::Component {
 public:
  std::string piece;  // a music name of the sound design ("MusicRace")

  void OnEnable() override;
};

}  // namespace game
