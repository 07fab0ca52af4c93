#pragma once
// The discs the program can reach and which of them is in the drive. A disc image or a
// demo disc is a loose disc: ejecting takes it out of the drive, and the drive window
// puts another in. A real drive stays where it is: ejecting opens its tray, and its own
// table of contents tells whether a disc is in it.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "cdaudio/cd_device.h"
#include "cdaudio/disc_source.h"

namespace cdaudio {

// A disc opened from a path the user named, with the path it was opened from: a folder
// of albums opens as one disc per album folder, each with its own path.
struct OpenedDisc {
    QString path;
    std::unique_ptr<DiscSource> disc;
};
// Opens what a path names as discs. Refusals (Spanish, one sentence each) go to
// refusals; a folder of albums may give some discs and some refusals.
using DiscOpener =
    std::function<std::vector<OpenedDisc>(const QString& path, QStringList* refusals)>;

// What adding paths did: the index of each disc the paths name (added now or already in
// the changer), in order, and what could not be opened.
struct AddedDiscs {
    std::vector<int> discs;
    int added = 0;
    QStringList refusals;
};

class DiscChanger : public QObject {
    Q_OBJECT
  public:
    enum class Kind { LooseDisc, Drive };

    explicit DiscChanger(QObject* parent = nullptr) : QObject(parent) {}

    // Adds a disc to the changer (not to the drive) and returns its index.
    int add(std::unique_ptr<DiscSource> disc, Kind kind = Kind::LooseDisc);
    // The same, remembering the path it was opened from (see path()).
    int add(std::unique_ptr<DiscSource> disc, Kind kind, const QString& path);
    int count() const { return static_cast<int>(slots_.size()); }
    DiscSource& disc(int index) const { return *slots_.at(static_cast<std::size_t>(index)).disc; }
    Kind kind(int index) const { return slots_.at(static_cast<std::size_t>(index)).kind; }
    // Where a loose disc was opened from, as one absolute path for every way of naming it;
    // empty for a drive and a disc of no file (a demo disc).
    QString path(int index) const;
    // The disc opened from this path, -1 when none is.
    int indexOfPath(const QString& path) const;
    // The disc's fingerprint, as the disc check adds the lengths of its tracks.
    std::int32_t fingerprint(int index) const;

    // How paths become discs at run time; without one, addPaths refuses every path.
    void setOpener(DiscOpener opener) { opener_ = std::move(opener); }
    bool canOpen() const { return static_cast<bool>(opener_); }
    // Opens the paths and adds their discs to the changer, each path once: a path already
    // in the changer is not opened again. With the drive empty, the first disc named goes
    // into it.
    AddedDiscs addPaths(const QStringList& paths);
    // Takes a loose disc out of the changer (out of the drive first, when it is in). The
    // disc itself lives on until the changer goes, as a reader may still hold it. A drive
    // stays: false.
    bool remove(int index);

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
    // Discs were added to the changer or taken from it.
    void discsChanged();

  private:
    struct Slot {
        std::unique_ptr<DiscSource> disc;
        Kind kind;
        QString path;
    };

    std::vector<Slot> slots_;
    int inDrive_ = -1;
    DiscOpener opener_;
    std::vector<std::unique_ptr<DiscSource>> removed_;
};

}  // namespace cdaudio
