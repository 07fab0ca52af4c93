#pragma once
// The file end of the engine: a PcmOutput that writes every frame it is handed into a
// sound file (FLAC or WAV, 16-bit stereo at the disc's rate) as fast as it comes. The
// file is written under a hidden temporary name in its folder (files::openTemporary) and
// takes its own name only once it is whole: closed, flushed and tagged without an error,
// then committed alone or staged with other files (files::replaceAll). A file that is
// neither is removed, so that no half a side ever looks finished.

#include <QString>
#include <cstdint>
#include <memory>

#include "cdaudio/pcm_output.h"

namespace sides {

enum class Format { Flac, Wav };

// ".flac" or ".wav".
QString formatSuffix(Format format);

// What the file says of itself.
struct FileTags {
    QString album;      // the tape's title
    QString title;      // the side: "Cara A"
    QString comment;    // the side's songs, a line each
    QString performer;  // the one performer of every song of the side; empty when several
};

class FileOutput : public cdaudio::PcmOutput {
  public:
    // Null when the temporary file cannot be made; failure then says why (Spanish, a
    // clause). path is the name the file takes in the end.
    static std::unique_ptr<FileOutput> create(const QString& path, Format format, QString* failure);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    std::int64_t framesFree() const override;
    std::int64_t write(const std::int16_t* samples, std::int64_t frames) override;
    std::int64_t processedFrames() const override { return written_; }
    State state() const override { return error_.isEmpty() ? state_ : State::Failed; }
    QString error() const override { return error_; }
    void suspend() override {}
    void resume() override {}
    // Gives the file up: the temporary file is removed.
    void stop() override;
    QByteArray deviceId() const override;
    QString deviceName() const override { return path_; }

    // Closes the file, writes the tags and syncs it to the disk, still under its
    // temporary name. Empty on success, else why not (the file is then removed).
    QString close(const FileTags& tags);
    // Renames a closed file over its own name. Empty on success, else why not (the file
    // is then removed).
    QString commit();
    // Hands a closed file's temporary over, to be renamed with others by
    // files::replaceAll(): the output no longer removes it. Empty on success, else why
    // not (the file is then removed).
    QString stage();
    const QString& temporaryPath() const { return temporary_; }

  private:
    struct OpenFile;
    FileOutput(QString path, QString temporary, Format format, std::unique_ptr<OpenFile> file,
               int fd);
    void discard();
    QString failWith(const QString& error);

    QString path_;
    QString temporary_;
    Format format_;
    std::unique_ptr<OpenFile> open_;
    int fd_ = -1;
    std::int64_t written_ = 0;
    State state_ = State::Running;
    QString error_;
    bool closed_ = false;
    bool committed_ = false;
};

}  // namespace sides
