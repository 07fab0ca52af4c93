#include "player_rig_support.h"

#include <QElapsedTimer>
#include <algorithm>
#include <thread>

#include "doubles/cdaudio_support.h"

namespace engine_test {

PlayerRig::PlayerRig(doubles::CountQuirks quirks) {
    cdaudio_test::ensureCoreApplication();
    auto clock = std::make_unique<doubles::ManualPlaybackClock>();
    clock_ = clock.get();
    auto outputs = std::make_unique<doubles::FakeSinks>(*clock_, quirks);
    outputs_ = outputs.get();
    outputs_->addDevice("deck", QStringLiteral("Pletina"));
    outputs_->addDevice("other", QStringLiteral("Altavoces"));
    player = std::make_unique<engine::EnginePlayer>(std::move(outputs), std::move(clock));
    QObject::connect(player.get(), &cdaudio::PcmPlayer::finished,
                     [this](bool ok, const QString& e) {
                         ends.push_back({ok, e, clock_->nowMs()});
                     });
    QObject::connect(player.get(), &cdaudio::PcmPlayer::unclaimedFailed,
                     [this](const QString& e) { unclaimed.push_back(e); });
}

void PlayerRig::run(std::int64_t ms, const std::function<void(std::int64_t)>& atMs) {
    for (std::int64_t i = 0; i < ms; ++i) {
        settleReads();
        clock_->advance(1);
        outputs_->pump();
        cdaudio_test::deliverQueued();
        if (atMs) atMs(i + 1);
    }
}

bool PlayerRig::runUntil(const std::function<bool()>& done, std::int64_t ms) {
    for (std::int64_t i = 0; i < ms && !done(); ++i) run(1);
    return done();
}

void PlayerRig::settleReads() const {
    QElapsedTimer t;
    t.start();
    while (!player->readsSettled() && t.elapsed() < 5000) std::this_thread::yield();
}

std::vector<std::int16_t> slice(const std::vector<std::int16_t>& s, std::int64_t from,
                                std::int64_t frames) {
    const auto size = std::int64_t(s.size());
    return {s.begin() + std::min(from * 2, size), s.begin() + std::min((from + frames) * 2, size)};
}

bool silent(const std::vector<std::int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; });
}

}  // namespace engine_test
