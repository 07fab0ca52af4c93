#pragma once
// A folder where writes fail as they do on a full disk, and come back when the space
// does: a small tmpfs filled to the last byte (needs root to mount), or a limit on the
// size of the files the process writes (works for anyone; the kernel refuses every
// byte past it).

#include <QString>
#include <memory>

namespace support {

class FullDisk {
  public:
    enum class Way { Tmpfs, SizeLimit };

    // A full disk of that way over folder (an empty folder), or none with why not in
    // skip.
    static std::unique_ptr<FullDisk> make(Way way, const QString& folder, QString* skip);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on a write of more than a few hundred bytes fails.
    void fill();
    // Space again.
    void free();
    // What the user is told is wrong.
    QString reason() const;

  private:
    FullDisk(Way way, QString folder) : way_(way), folder_(std::move(folder)) {}
    Way way_;
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
    unsigned long long oldLimit_ = 0;
};

// A folder no file can be written into: a read-only tmpfs mounted over it as root
// (whom permissions do not stop), its write permission taken away otherwise.
class UnwritableFolder {
  public:
    explicit UnwritableFolder(QString folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    // Empty when the folder could be made so.
    QString skip() const { return skip_; }
    // What the user is told is wrong.
    QString reason() const;

  private:
    QString folder_;
    QString skip_;
    bool mounted_ = false;
};

}  // namespace support
