#include "backends/output_choice.h"

#include <algorithm>

namespace cdaudio {

OutputChoice::OutputChoice(Lister list, Apply apply, QList<SoundOutput> outputs, QByteArray applied,
                           SoundOutput wanted, QObject* parent)
    : QObject(parent),
      list_(std::move(list)),
      apply_(std::move(apply)),
      outputs_(std::move(outputs)),
      applied_(std::move(applied)),
      wanted_(std::move(wanted)) {}

void OutputChoice::choose(const SoundOutput& output) {
    wanted_ = output;
    if (!held_) applyTarget();
    emit changed();
}

void OutputChoice::refresh() {
    outputs_ = list_();
    // During a recording not even an output that is gone is left: the tape would go on on
    // another (the speakers) after a prompt. The player's next stream fails to open on it
    // and the recording stops, naming it; its end applies the default.
    if (!held_) applyTarget();
    emit changed();
}

void OutputChoice::setHeld(bool held) {
    held_ = held;
    if (!held_) applyTarget();
}

QByteArray OutputChoice::target() const {
    return listed(wanted_.id) ? wanted_.id : QByteArray();
}

bool OutputChoice::listed(const QByteArray& id) const {
    return std::any_of(outputs_.begin(), outputs_.end(),
                       [&id](const SoundOutput& output) { return output.id == id; });
}

void OutputChoice::applyTarget() {
    const QByteArray id = target();
    if (id == applied_) return;
    applied_ = id;
    apply_(id);
}

}  // namespace cdaudio
