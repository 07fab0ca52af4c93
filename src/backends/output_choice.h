#pragma once
// The sound output the user wants and the one the player is given, kept apart: a card
// that is unplugged while the program runs gives way to the system default at once (a
// stream opened on an output that is gone never starts), and takes the sound back once
// it is plugged in again. While a recording runs nothing moves, not even away from an
// output that is gone, so that a tape keeps its output or stops.

#include <QObject>
#include <functional>

#include "backends/sound_output.h"

namespace cdaudio {

class OutputChoice : public QObject {
    Q_OBJECT
  public:
    using Lister = std::function<QList<SoundOutput>()>;
    using Apply = std::function<void(const QByteArray& outputId)>;

    // outputs and applied: what the player was made with; wanted: the user's choice (an
    // empty id: the system default), listed or not.
    OutputChoice(Lister list, Apply apply, QList<SoundOutput> outputs, QByteArray applied,
                 SoundOutput wanted, QObject* parent = nullptr);

    const QList<SoundOutput>& outputs() const { return outputs_; }
    const SoundOutput& wanted() const { return wanted_; }
    // The output the player has now; empty for the default.
    const QByteArray& applied() const { return applied_; }

    // The user chose another output.
    void choose(const SoundOutput& output);
    // Outputs came or went: lists them again.
    void refresh();
    // While held (a recording runs), a change waits for the release.
    void setHeld(bool held);

  signals:
    // The list or the wanted output changed.
    void changed();

  private:
    // The wanted output where it is listed, else the default.
    QByteArray target() const;
    bool listed(const QByteArray& id) const;
    void applyTarget();

    Lister list_;
    Apply apply_;
    QList<SoundOutput> outputs_;
    QByteArray applied_;
    SoundOutput wanted_;
    bool held_ = false;
};

}  // namespace cdaudio
