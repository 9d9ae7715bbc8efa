/*
 * Ties a banner handle held by the game to the record the simulated network keeps for it. The
 * record is shared: the constructor registers it, and the methods here flip flags that the
 * network's banner list sees too. LoadAd decides fill at once but delivers the outcome through the
 * network's queue. Queued callbacks hold only a weak reference, so they neither keep a dropped
 * view alive nor touch it.
 */
#include "platform/ads_sdk/BannerView.h"

#include "platform/ads_sdk/SimulatedAdNetwork.h"
#include "platform/core/Text.h"

namespace engine::ads {

std::shared_ptr<BannerView> BannerView::Create(const std::string& adUnitId, const AdSize& size, AdPosition position) {
  return std::make_shared<BannerView>(adUnitId, size, position);
}

BannerView::BannerView(const std::string& adUnitId, const AdSize& size, AdPosition position)
    : adUnitId_(adUnitId), size_(size), position_(position) {
  state_ = SimulatedAdNetwork::Instance().AddBanner(adUnitId, size, position);
}

BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest&) {
  if (state_->destroyed) return;
  SimulatedAdNetwork& net = SimulatedAdNetwork::Instance();
  net.EnsurePresenter();
  net.CountLoad(AdFormat::Banner);
  const AdFormatBehaviour& b = net.config().of(AdFormat::Banner);
  const bool valid = !Trim(adUnitId_).empty();
  // An invalid ID skips the roll, so it uses up no random number and leaves later decisions
  // unchanged.
  const bool filled = valid && net.Roll(b.fill);
  std::weak_ptr<BannerView> self = weak_from_this();
  net.After(b.latency, [self, valid, filled] {
    auto view = self.lock();
    // lock() keeps the view alive while handlers run, even if one drops the game's last reference.
    if (!view || view->state_->destroyed) return;
    if (!filled) {
      view->state_->loaded = false;
      view->OnBannerAdLoadFailed.Raise(valid ? LoadAdError{3, "No fill for banner."}
                                             : LoadAdError{1, "Invalid ad unit ID."});
      return;
    }
    // A banner that arrives is put on screen, hidden before or not: whoever does not want it
    // hides it on the loaded event (in the same frame, so it is never drawn).
    view->state_->loaded = true;
    view->state_->visible = true;
    view->OnBannerAdLoaded.Raise();
    // Checked again because a handler of the loaded event may have called Hide; the impression
    // then waits for Show.
    if (view->state_->visible) view->Impression();
  });
}

void BannerView::Show() {
  if (state_->destroyed) return;
  state_->visible = true;
  if (state_->loaded) Impression();
}

void BannerView::Hide() {
  if (!state_->destroyed) state_->visible = false;
}

void BannerView::Destroy() {
  if (state_->destroyed) return;
  SimulatedAdNetwork::Instance().RemoveBanner(state_->id);
  state_->destroyed = true;
}

bool BannerView::isLoaded() const { return state_->loaded && !state_->destroyed; }
bool BannerView::isVisible() const { return state_->visible && !state_->destroyed; }
bool BannerView::isDestroyed() const { return state_->destroyed; }

std::string BannerView::ToString() const {
  return "BannerView(" + adUnitId_ + ", " + size_.ToString() + ", " + engine::ads::ToString(position_) + ")";
}

void BannerView::Impression() {
  // The first time the banner is really on screen.
  if (state_->impressed) return;
  // Marked before posting, so Hide and Show in quick succession cannot queue a second impression;
  // a reload does not clear the mark.
  state_->impressed = true;
  const long long micros = SimulatedAdNetwork::Instance().config().of(AdFormat::Banner).paidMicros;
  std::weak_ptr<BannerView> self = weak_from_this();
  SimulatedAdNetwork::Instance().Post([self, micros] {
    auto view = self.lock();
    if (!view || view->state_->destroyed) return;
    view->OnAdImpressionRecorded.Raise();
    view->OnAdPaid.Raise(AdValue{micros, "USD"});
  });
}

}  // namespace engine::ads
