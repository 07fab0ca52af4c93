#pragma once
// A CD device for tests: discs described by their tracks, a log of every command and
// play, and plays that end only when the test says so.

#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "cdaudio/cd_device.h"

namespace cdaudio {
void PrintTo(Command command, std::ostream* os);
void PrintTo(const CdDevice::Following& following, std::ostream* os);
}  // namespace cdaudio

namespace doubles {

struct FakeTrack {
    std::int32_t positionMs = 0;
    std::int32_t lengthMs = 0;
    // The same length as the device reports it under the MSF format.
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool audio = true;
};

struct FakeDisc {
    std::vector<FakeTrack> tracks;
    cdaudio::DiscTexts texts;
    // A disc of tracks given as minutes, seconds and frames, laid one after the other
    // from 2 seconds on, as a drive reports them.
    static FakeDisc fromMsf(const std::vector<std::array<int, 3>>& lengths);
    // A disc of tracks given in whole seconds.
    static FakeDisc fromSeconds(const std::vector<int>& seconds);
    std::int32_t fingerprint() const;
};

struct PlayRecord {
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool resumed = false;

    friend bool operator==(const PlayRecord&, const PlayRecord&) = default;
};
void PrintTo(const PlayRecord& play, std::ostream* os);

class FakeCdDevice : public cdaudio::CdDevice {
    Q_OBJECT
  public:
    int tracks() const override;
    void setTrack(int track) override { track_ = track; }
    int track() const override { return track_; }
    std::int32_t trackLength() const override;
    std::int32_t trackPosition() const override;
    bool trackIsAudio() const override { return selected() == nullptr || selected()->audio; }
    QString lastError() const override { return lastError_; }
    std::optional<cdaudio::OutputGap> lastGap() const override { return gap; }
    // The hole the next failed play reports.
    std::optional<cdaudio::OutputGap> gap;
    cdaudio::DiscTexts texts() const override {
        return disc_ ? disc_->texts : cdaudio::DiscTexts{};
    }

    // Unknown, as a real drive, until the test gives the run a fixed set of discs.
    cdaudio::Insertable canInsert(std::int32_t fingerprint) const override {
        if (!changerDiscs) return cdaudio::Insertable::Unknown;
        for (const FakeDisc& disc : *changerDiscs)
            if (disc.fingerprint() == fingerprint) return cdaudio::Insertable::Yes;
        return cdaudio::Insertable::No;
    }
    // The changer's discs of that fingerprint, their tracks in whole sectors.
    std::vector<std::vector<cdaudio::TrackInfo>> tablesWithFingerprint(
        std::int32_t fingerprint) const override {
        std::vector<std::vector<cdaudio::TrackInfo>> tables;
        if (!changerDiscs) return tables;
        const auto sectors = [](std::int32_t ms) {
            return static_cast<std::int32_t>((std::int64_t{ms} * 3 + 20) / 40);
        };
        for (const FakeDisc& disc : *changerDiscs) {
            if (disc.fingerprint() != fingerprint) continue;
            std::vector<cdaudio::TrackInfo> toc;
            for (const FakeTrack& t : disc.tracks)
                toc.push_back(
                    {sectors(t.positionMs) - cdaudio::PregapSectors, sectors(t.lengthMs), t.audio});
            tables.push_back(std::move(toc));
        }
        return tables;
    }
    // The discs of a changer of images and folders, when the run has one.
    std::optional<std::vector<FakeDisc>> changerDiscs;

    // Where the disc in the drive came from (empty: a CD in a drive).
    QString discPlace() const override { return place; }
    QString place;
    // Each call's places; a place found in placedDiscs joins changerDiscs.
    QStringList addDiscs(const QStringList& places) override {
        addedPlaces << places;
        for (const QString& where : places) {
            const auto found = placedDiscs.find(where);
            if (found == placedDiscs.end()) continue;
            if (!changerDiscs) changerDiscs.emplace();
            changerDiscs->push_back(found->second);
        }
        return {};
    }
    QStringList addedPlaces;
    std::map<QString, FakeDisc> placedDiscs;

    void insert(const FakeDisc& disc) { disc_ = disc; }
    void takeOut() { disc_.reset(); }

    // Ends the running play as a drive would: Done through the event queue.
    void finishPlay(int code = cdaudio::notify::Successful, const QString& error = {});
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }

    std::vector<cdaudio::Command> commands;
    std::vector<PlayRecord> plays;
    // The gain each play was given, in the order of plays.
    std::vector<double> playGains;
    // What each play was told is to follow it, in the order of plays.
    std::vector<std::optional<Following>> followings;
    // Every cue of From..To at the start of a silence.
    void cueAfter(std::int32_t silenceMs) override {
        cues.push_back({from(), to(), silenceMs, gainDb()});
    }
    std::vector<Following> cues;

  protected:
    void carryOut(cdaudio::Command command) override;

  private:
    const FakeTrack* selected() const;

    std::optional<FakeDisc> disc_;
    int track_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    bool playNotify_ = false;
    QString lastError_;
};

}  // namespace doubles
