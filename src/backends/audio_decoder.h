#pragma once
// One audio file as CD audio: 44 100 stereo frames of 16-bit samples, whatever the
// file holds. Sound files go through libsndfile (WAV, AIFF, FLAC, Ogg, Opus, MP3), other
// rates through libsoxr, more than 16 bits through dither; raw CD sectors (the BINARY
// and MOTOROLA files of a cue sheet) are read as they are.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace cdaudio {

enum class FileKind {
    Sound,
    RawLittleEndian,  // 2352-byte sectors, as BINARY in a cue sheet
    RawBigEndian,     // the same, MOTOROLA byte order
    DataSectors,      // a data track's file of smaller sectors: never sound, read as silence
};

struct AudioFileInfo {
    QString path;
    FileKind kind = FileKind::Sound;
    // Length in 44 100 Hz frames, after any rate conversion.
    std::int64_t frames = 0;
    int sampleRate = 44100;
    int channels = 2;
    // From the tags; empty (0) where the file has none.
    QString title;
    QString performer;
    QString album;
    int trackNumber = 0;
    // What the file looked like when it was opened, to notice it change under a play.
    qint64 size = 0;
    QDateTime modified;
};

// Reads what the header says and checks that the end of the audio decodes (a cut-off
// download says it is longer than it is), without decoding the rest. false, with the
// reason in error (Spanish, naming the file), when the file cannot be played.
bool probeAudioFile(const QString& path, FileKind kind, AudioFileInfo* info, QString* error);

// An open file read in order: a read that follows the previous one goes on decoding,
// any other seeks. Not thread-safe; one reader at a time.
class AudioDecoder {
  public:
    virtual ~AudioDecoder() = default;
    // Opens a file that probeAudioFile described; fails when it changed since.
    static std::unique_ptr<AudioDecoder> open(const AudioFileInfo& info, QString* error);
    // Reads frames [first, first + count) of the file (within info.frames) into out as
    // interleaved stereo. false, with the reason in error, when the file fails.
    virtual bool read(std::int64_t first, std::int64_t count, std::int16_t* out,
                      QString* error) = 0;
};

// «name», as the messages quote a file.
QString quotedFile(const QString& path);
// Why path cannot be read, in the program's words, for a file that failed to open:
// gone, a folder, not allowed, or unreadable. what names it with its article ("el
// archivo", "la hoja", "la lista"); the text begins with a capital.
QString unreadableMessage(const QString& path, const QString& what);
// A title for a file that has none in its tags: its name without the extension and
// without a leading track number ("01 - Intro.flac" is "Intro").
QString titleFromFileName(const QString& path);

}  // namespace cdaudio
