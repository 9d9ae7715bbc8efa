#pragma once

#include "platform/core/SceneObject.h"

namespace game {

// The alert dialog: its own canvas over every HUD and menu (below open dropdown lists) holding an
// AlertMessage wired to a dimmed full-screen panel with a title bar, a message box and OK / Yes /
// No buttons. The panel starts hidden. Objects are named after the dialog's fields
// ("alertPanel", "titleText", "messageText", "okayButton", "yesButton", "noButton").
engine::SceneObject* BuildAlertDialog(engine::SceneObject* parent = nullptr);

constexpr int kAlertSortingOrder = 1000;

}  // namespace game
