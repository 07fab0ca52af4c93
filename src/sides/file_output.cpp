#include "sides/file_output.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <taglib/flacfile.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "base/whole_file.h"
#include "cdaudio/disc_source.h"

namespace sides {

namespace {

// What the output takes at once: the engine hands it what a ring holds, and the file
// never has to wait for a sound card.
constexpr std::int64_t RoomFrames = std::int64_t{1} << 16;

// libsndfile is given the file through these, so that a failed write keeps the error
// number the system gave it (libsndfile's own texts are English and say less).
struct FdIo {
    int fd = -1;
    int lastError = 0;
};

sf_count_t ioLength(void* data) {
    struct stat info {};
    if (::fstat(static_cast<FdIo*>(data)->fd, &info) != 0) return -1;
    return info.st_size;
}
sf_count_t ioSeek(sf_count_t offset, int whence, void* data) {
    return ::lseek(static_cast<FdIo*>(data)->fd, offset, whence);
}
sf_count_t ioRead(void* ptr, sf_count_t count, void* data) {
    auto* io = static_cast<FdIo*>(data);
    auto* out = static_cast<char*>(ptr);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(io->fd, out + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}
sf_count_t ioWrite(const void* ptr, sf_count_t count, void* data) {
    auto* io = static_cast<FdIo*>(data);
    const auto* in = static_cast<const char*>(ptr);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(io->fd, in + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            io->lastError = errno;
            break;
        }
        done += n;
    }
    return done;
}
sf_count_t ioTell(void* data) {
    return ::lseek(static_cast<FdIo*>(data)->fd, 0, SEEK_CUR);
}

SF_VIRTUAL_IO virtualIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = ioLength;
    io.seek = ioSeek;
    io.read = ioRead;
    io.write = ioWrite;
    io.tell = ioTell;
    return io;
}

TagLib::String tagText(const QString& text) {
    return {text.toUtf8().constData(), TagLib::String::UTF8};
}

void setTags(TagLib::Tag& tag, const FileTags& tags) {
    tag.setAlbum(tagText(tags.album));
    tag.setTitle(tagText(tags.title));
    tag.setComment(tagText(tags.comment));
    if (!tags.performer.isEmpty()) tag.setArtist(tagText(tags.performer));
}

// false when TagLib could not read the file back or write its tags.
bool writeTags(const QString& path, Format format, const FileTags& tags) {
    const QByteArray name = QFile::encodeName(path);
    if (format == Format::Flac) {
        TagLib::FLAC::File file(name.constData(), false);
        if (!file.isValid()) return false;
        setTags(*file.xiphComment(true), tags);
        return file.save();
    }
    // A WAV file carries both of TagLib's tags: the RIFF INFO chunk that most players
    // read, and an ID3v2 chunk for the others.
    TagLib::RIFF::WAV::File file(name.constData(), false);
    if (!file.isValid()) return false;
    setTags(*file.InfoTag(), tags);
    setTags(*file.ID3v2Tag(), tags);
    return file.save();
}

}  // namespace

// One FdIo per open file; kept beside the handle.
struct FileOutput::OpenFile {
    FdIo io;
    SNDFILE* file = nullptr;
};

QString formatSuffix(Format format) {
    return format == Format::Flac ? QStringLiteral(".flac") : QStringLiteral(".wav");
}

std::unique_ptr<FileOutput> FileOutput::create(const QString& path, Format format,
                                               QString* failure) {
    // Hidden, and not named as a sound file: a temporary file left by a program that
    // was killed is never taken for a side (and the next export into the folder removes
    // it). The umask gives it the permissions it gives any file.
    QString temporary;
    const int fd = files::openTemporary(path, &temporary, failure);
    if (fd < 0) return nullptr;

    auto open = std::make_unique<OpenFile>();
    open->io.fd = fd;
    SF_INFO sfInfo{};
    sfInfo.samplerate = cdaudio::SampleRate;
    sfInfo.channels = 2;
    sfInfo.format = (format == Format::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    SF_VIRTUAL_IO io = virtualIo();
    open->file = sf_open_virtual(&io, SFM_WRITE, &sfInfo, &open->io);
    if (!open->file) {
        const int error = open->io.lastError;
        ::close(fd);
        files::removeTemporary(temporary);
        if (failure)
            *failure = error != 0 ? files::writeTrouble(error, path)
                                  : QStringLiteral("no se ha podido empezar el archivo");
        return nullptr;
    }
    if (format == Format::Flac) {
        // The fastest of FLAC's levels: a side must be written in seconds, and the
        // higher levels save a few per cent of the file only.
        double level = 0.0;
        sf_command(open->file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    return std::unique_ptr<FileOutput>(
        new FileOutput(path, temporary, format, std::move(open), fd));
}

FileOutput::FileOutput(QString path, QString temporary, Format format,
                       std::unique_ptr<OpenFile> file, int fd)
    : path_(std::move(path)),
      temporary_(std::move(temporary)),
      format_(format),
      open_(std::move(file)),
      fd_(fd) {}

FileOutput::~FileOutput() {
    if (!committed_) discard();
}

std::int64_t FileOutput::framesFree() const {
    return state() == State::Running ? RoomFrames : 0;
}

std::int64_t FileOutput::write(const std::int16_t* samples, std::int64_t frames) {
    if (state() != State::Running || closed_ || frames <= 0) return 0;
    const sf_count_t done = sf_writef_short(open_->file, samples, frames);
    if (done != frames) {
        failWith(open_->io.lastError != 0 ? files::writeTrouble(open_->io.lastError, path_)
                                          : QStringLiteral("no se ha podido escribir el archivo"));
    }
    written_ += done;
    return done;
}

void FileOutput::stop() {
    state_ = State::Failed;
    if (error_.isEmpty()) error_ = QStringLiteral("se ha dejado a medias");
    discard();
}

QByteArray FileOutput::deviceId() const {
    return QFile::encodeName(path_);
}

QString FileOutput::close(const FileTags& tags) {
    if (state() != State::Running || closed_) return error_.isEmpty() ? failWith({}) : error_;
    sf_write_sync(open_->file);
    const int lastError = open_->io.lastError;
    const int closing = sf_close(open_->file);
    open_->file = nullptr;
    closed_ = true;
    if (closing != 0 || lastError != 0) {
        return failWith(lastError != 0 ? files::writeTrouble(lastError, path_)
                                       : QStringLiteral("no se ha podido terminar el archivo"));
    }
    if (!writeTags(temporary_, format_, tags))
        return failWith(QStringLiteral("no se han podido escribir sus etiquetas"));
    if (::fsync(fd_) != 0) return failWith(files::writeTrouble(errno, path_));
    if (::close(fd_) != 0) {
        fd_ = -1;
        return failWith(files::writeTrouble(errno, path_));
    }
    fd_ = -1;
    return {};
}

QString FileOutput::commit() {
    if (QString error = stage(); !error.isEmpty()) return error;
    return files::replaceAll({{temporary_, path_}});
}

QString FileOutput::stage() {
    if (!closed_ || !error_.isEmpty()) return error_;
    committed_ = true;
    return {};
}

QString FileOutput::failWith(const QString& error) {
    if (error_.isEmpty())
        error_ = error.isEmpty() ? QStringLiteral("no se ha podido escribir el archivo") : error;
    discard();
    return error_;
}

void FileOutput::discard() {
    if (open_) {
        if (open_->file) sf_close(open_->file);
        open_.reset();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !temporary_.isEmpty()) {
        files::removeTemporary(temporary_);
        temporary_.clear();
    }
}

}  // namespace sides
