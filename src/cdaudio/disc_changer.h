#pragma once
// The discs the program can reach and which of them is in the drive. A disc image or a
// demo disc is a loose disc: ejecting takes it out of the drive, and the drive window
// puts another in. A real drive stays where it is: ejecting opens its tray, and its own
// table of contents tells whether a disc is in it.

#include <QObject>
#include <memory>
#include <vector>

#include "cdaudio/cd_device.h"
#include "cdaudio/disc_source.h"

namespace cdaudio {

class DiscChanger : public QObject {
    Q_OBJECT
  public:
    enum class Kind { LooseDisc, Drive };

    explicit DiscChanger(QObject* parent = nullptr) : QObject(parent) {}

    // Adds a disc to the changer (not to the drive) and returns its index.
    int add(std::unique_ptr<DiscSource> disc, Kind kind = Kind::LooseDisc);
    int count() const { return static_cast<int>(slots_.size()); }
    DiscSource& disc(int index) const { return *slots_.at(static_cast<std::size_t>(index)).disc; }
    Kind kind(int index) const { return slots_.at(static_cast<std::size_t>(index)).kind; }

    // Whether the user changes discs by hand, in the drive window: the changer holds a
    // loose disc (an image, files, a demo disc), not only drives.
    bool hasLooseDiscs() const;

    // Whether a disc of this fingerprint can go into the drive: one of the loose discs has
    // it, or a real drive (which takes any disc) is among the changer's.
    Insertable canInsert(std::int32_t fingerprint) const;

    // Index of the disc in the drive, -1 when the drive is empty.
    int inDrive() const { return inDrive_; }
    DiscSource* current() const { return inDrive_ < 0 ? nullptr : &disc(inDrive_); }

    // Puts a disc into the drive, taking out the one that was in. An index out of range
    // does nothing.
    void insert(int index);
    void takeOut();
    // The drive's eject: a real drive opens its tray and stays, a loose disc comes out.
    void eject();

  signals:
    // The disc in the drive changed (inserted, taken out or ejected).
    void changed();

  private:
    struct Slot {
        std::unique_ptr<DiscSource> disc;
        Kind kind;
    };

    std::vector<Slot> slots_;
    int inDrive_ = -1;
};

}  // namespace cdaudio
