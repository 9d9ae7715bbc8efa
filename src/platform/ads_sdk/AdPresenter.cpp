/*
 * Draws the simulated network's banners and full-screen ad as ordinary UI objects. Create builds
 * the root with its canvas, and Awake adds a banner layer and one hidden overlay that is reused
 * for every full-screen ad. Each frame Update pumps the network and then calls Sync, which makes
 * the widgets match the network's state. The network owns that state: the presenter keeps only
 * references to widgets, with banners keyed by id, and the close button goes back to the network
 * instead of hiding the overlay itself.
 */
#include "platform/ads_sdk/AdPresenter.h"

#include <cmath>
#include <vector>

#include "platform/ads_sdk/FullScreenAd.h"
#include "platform/ads_sdk/SimulatedAdNetwork.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::ads {

namespace {

// Labels are no raycast targets, so the one on the close button does not take the touch meant for
// the button.
Text* Label(const std::string& name, SceneObject* parent, const std::string& text, float size, Color color) {
  RectTransform* rt = RectTransform::Create(name, parent, true);
  auto* t = rt->sceneObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = color;
  t->raycastTarget = false;
  return t;
}

// Where a banner of this position sits on the screen: its anchor and pivot.
Vector2 AnchorOf(AdPosition p) {
  // The same point serves as anchor and pivot: x runs from 0 at the left to 1 at the right, y from
  // 0 at the bottom to 1 at the top.
  switch (p) {
    case AdPosition::Top: return {0.5f, 1.0f};
    case AdPosition::Bottom: return {0.5f, 0.0f};
    case AdPosition::TopLeft: return {0.0f, 1.0f};
    case AdPosition::TopRight: return {1.0f, 1.0f};
    case AdPosition::BottomLeft: return {0.0f, 0.0f};
    case AdPosition::BottomRight: return {1.0f, 0.0f};
    case AdPosition::Center: return {0.5f, 0.5f};
  }
  return {0.5f, 1.0f};
}

}  // namespace

AdPresenter* AdPresenter::Create() {
  SceneObject* root = SceneObject::Create("AdsSdk");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
  DontDestroyOnLoad(root);
  // Added last, so the rect and the canvas are in place before the presenter starts its work.
  return root->AddComponent<AdPresenter>();
}

void AdPresenter::Awake() {
  SceneObject* root = sceneObject();
  // The two exists checks keep a layer that is already there from being built twice.
  if (!banners_.exists()) banners_ = RectTransform::Create("AdBanners", root, true)->sceneObject();
  if (!overlay_.exists()) BuildOverlay();
}

void AdPresenter::BuildOverlay() {
  RectTransform* rt = RectTransform::Create("AdOverlay", sceneObject(), true);
  overlay_ = rt->sceneObject();
  // Opaque: nothing of the game shows or takes a touch while the ad is up.
  rt->sceneObject()->AddComponent<Image>()->color = Color(0.07f, 0.08f, 0.11f, 1.0f);

  RectTransform* card = RectTransform::Create("AdCard", overlay_.get());
  card->sizeDelta = {1100.0f, 560.0f};
  auto* cardImage = card->sceneObject()->AddComponent<Image>();
  cardImage->sprite = "panel";
  cardImage->type = ImageType::Sliced;
  cardImage->color = Color(0.93f, 0.93f, 0.88f, 1.0f);
  cardImage->raycastTarget = false;

  Text* tag = Label("AdTestLabel", card->sceneObject(), "Test Ad", 44.0f, Color(0.75f, 0.2f, 0.1f, 1.0f));
  tag->fontStyle = FontStyle::Bold;
  // With labels stretched over the 560-unit card, the offsets stack them in bands measured from
  // the bottom: this tag from 400 to 560, the format from 260 to 400, the countdown from 120 to
  // 260 and the unit id from 0 to 100. Changing one edge means moving its neighbour as well.
  RectTransform::Of(tag->sceneObject())->setOffsetMin({0.0f, 400.0f});
  formatLabel_ = Label("AdFormatLabel", card->sceneObject(), "", 64.0f, Color(0.1f, 0.1f, 0.12f, 1.0f));
  formatLabel_->fontStyle = FontStyle::Bold;
  RectTransform::Of(formatLabel_->sceneObject())->setOffsetMin({0.0f, 260.0f});
  RectTransform::Of(formatLabel_->sceneObject())->setOffsetMax({0.0f, -160.0f});
  countdownLabel_ = Label("AdCountdown", card->sceneObject(), "", 48.0f, Color(0.15f, 0.15f, 0.18f, 1.0f));
  RectTransform::Of(countdownLabel_->sceneObject())->setOffsetMin({0.0f, 120.0f});
  RectTransform::Of(countdownLabel_->sceneObject())->setOffsetMax({0.0f, -300.0f});
  unitLabel_ = Label("AdUnitLabel", card->sceneObject(), "", 26.0f, Color(0.35f, 0.35f, 0.38f, 1.0f));
  RectTransform::Of(unitLabel_->sceneObject())->setOffsetMax({0.0f, -460.0f});

  RectTransform* close = RectTransform::Create("CloseAdBtn", overlay_.get());
  // Anchors and pivot all sit in the top right corner, so the position below is simply a margin of
  // 40 units from both edges.
  close->anchorMin = close->anchorMax = close->pivot = {1.0f, 1.0f};
  close->anchoredPosition = {-40.0f, -40.0f};
  close->sizeDelta = {220.0f, 90.0f};
  auto* closeImage = close->sceneObject()->AddComponent<Image>();
  closeImage->sprite = "button";
  closeImage->type = ImageType::Sliced;
  closeButton_ = close->sceneObject()->AddComponent<Button>();
  closeButton_->targetGraphic = closeImage;
  // Captures nothing and finds the network when clicked, so the listener holds no pointer to this
  // presenter.
  closeButton_->onClick.AddListener([] { SimulatedAdNetwork::Instance().CloseShowing(); });
  Label("CloseAdLabel", close->sceneObject(), "Close", 40.0f, Color(0.1f, 0.1f, 0.12f, 1.0f));

  // Starts hidden; Sync shows it once the network has an ad on screen.
  overlay_->SetActive(false);
}

void AdPresenter::Update() {
  // Pumped before Sync so that changes made by a delivery are drawn in the same frame. Unscaled
  // time keeps ad timers independent of the game's time scale.
  SimulatedAdNetwork::Instance().Pump(Time::unscaledDeltaTime);
  Sync();
}

void AdPresenter::OnDestroy() { SimulatedAdNetwork::Instance().DropPendingWork(); }

// Finds or makes the widget for a banner id. An entry whose object has been destroyed elsewhere
// counts as absent, and the new widget replaces it in the map.
SceneObject* AdPresenter::BannerWidget(std::uint64_t id) {
  auto it = bannerWidgets_.find(id);
  if (it != bannerWidgets_.end() && it->second.exists()) return it->second.get();
  RectTransform* rt = RectTransform::Create("AdBanner" + std::to_string(id), banners_.get());
  auto* image = rt->sceneObject()->AddComponent<Image>();
  image->sprite = "panel";
  image->type = ImageType::Sliced;
  image->pixelsPerUnitMultiplier = 3.0f;  // small corners on a thin strip
  image->color = Color(0.98f, 0.95f, 0.80f, 1.0f);
  Label("AdBannerLabel", rt->sceneObject(), "", 30.0f, Color(0.2f, 0.2f, 0.22f, 1.0f));
  bannerWidgets_[id] = rt->sceneObject();
  return rt->sceneObject();
}

void AdPresenter::Sync() {
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  if (!banners_.exists() || !overlay_.exists()) return;
  // At the default scale of 2.625, a banner of 320 by 50 points becomes 840 by 131.25 canvas
  // units. One 800 points wide would need 2100 and is cut to 1920 on a canvas of that width.
  const float dp = static_cast<float>(net.config().dpScale);
  const Vector2 canvas = GetComponent<Canvas>() ? GetComponent<Canvas>()->canvasSize() : Vector2(1920.0f, 1080.0f);

  // Collects the ids seen in this pass; the loop further down removes widgets whose id is not
  // among them.
  std::map<std::uint64_t, bool> live;
  for (const auto& b : net.banners()) {
    live[b->id] = true;
    SceneObject* w = BannerWidget(b->id);
    auto* rt = RectTransform::Of(w);
    const Vector2 anchor = AnchorOf(b->position);
    // With anchors and pivot on one point, a zero offset puts the banner flush against its edge or
    // corner whatever its size.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = {0.0f, 0.0f};
    // Points to canvas units; never wider than the screen (a full-width adaptive banner spans it).
    rt->sizeDelta = {std::min(canvas.x, b->size.Width * dp), b->size.Height * dp};
    if (Text* label = w->GetComponentInChildren<Text>(true))
      label->text = "Test Ad  " + std::to_string(b->size.Width) + "x" + std::to_string(b->size.Height);
    // A banner that is still loading or hidden keeps its widget, merely inactive, so showing it
    // again needs no rebuild.
    const bool shown = b->loaded && b->visible && !b->destroyed;
    if (w->activeSelf() != shown) w->SetActive(shown);
  }
  for (auto it = bannerWidgets_.begin(); it != bannerWidgets_.end();) {
    if (live.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.exists()) Destroy(it->second.get());
    // erase returns the next valid iterator, which is why the loop header does not advance.
    it = bannerWidgets_.erase(it);
  }

  const auto& showing = net.showing();
  // The overlay is active exactly while the network has a showing ad, and the early return below
  // leaves the old texts alone when there is none.
  if (overlay_->activeSelf() != showing.has_value()) overlay_->SetActive(showing.has_value());
  if (!showing) return;
  const AdFormat f = showing->ad->format();
  formatLabel_->text = DisplayNameOf(f);
  unitLabel_->text = showing->ad->GetAdUnitID();
  // Rounds up, so 4.2 seconds left reads as 5 and 0 appears only when the time is used up; max
  // guards against a negative remainder.
  const int left = static_cast<int>(std::ceil(std::max(0.0, showing->remaining)));
  // Interstitials carry no reward, so their countdown speaks of the ad's end instead.
  if (f == AdFormat::Interstitial)
    countdownLabel_->text = showing->watched ? "Ad finished" : "Ad ends in " + std::to_string(left) + " s";
  else
    countdownLabel_->text = showing->watched ? (showing->rewarded ? "Reward earned" : "No reward")
                                             : "Reward in " + std::to_string(left) + " s";
}

}  // namespace engine::ads
