#include "backends/cdio_source.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstring>

#include "backends/cdio_log.h"

// Without this the paranoia headers define short macro names (cdrom_paranoia, ...) that
// clash with ordinary code.
#define DO_NOT_WANT_PARANOIA_COMPATIBILITY
#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/memory.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace cdaudio {

namespace {

constexpr int SamplesPerSector = FramesPerSector * 2;
// As cdparanoia does by default: repair what can be repaired, and after this many
// tries on one spot give up on it rather than stall the play.
constexpr int ParanoiaRetries = 20;

QString quoted(const QString& path) {
    return QStringLiteral("«%1»").arg(QFileInfo(path).filePath());
}

// The one owner of a libcdio handle: destroys it once, and only a handle that opened.
class CdioHandle {
  public:
    explicit CdioHandle(CdIo_t* cdio) : cdio_(cdio) {}
    ~CdioHandle() {
        if (cdio_ != nullptr) cdio_destroy(cdio_);
    }
    CdioHandle(CdioHandle&& other) noexcept : cdio_(std::exchange(other.cdio_, nullptr)) {}
    CdioHandle& operator=(CdioHandle&& other) noexcept {
        std::swap(cdio_, other.cdio_);
        return *this;
    }
    CdioHandle(const CdioHandle&) = delete;
    CdioHandle& operator=(const CdioHandle&) = delete;

    CdIo_t* get() const { return cdio_; }

  private:
    CdIo_t* cdio_;
};

// What cdio-paranoia calls the host's byte order: 1 big-endian, 0 little-endian.
constexpr int HostBigEndian = std::endian::native == std::endian::big ? 1 : 0;

// cdio-paranoia's reading state over a handle it does not own.
class ParanoiaSession {
  public:
    // nullptr when paranoia finds no audio to read on the disc. An image file has no
    // jitter nor scratches to read around: its sectors are read once each, as they are
    // (in the host's byte order, which the session still works out).
    // byteOrder: what an earlier session of the same disc found (-1: not known yet), so
    // that a session after a seek does not read the disc again to work it out.
    static std::unique_ptr<ParanoiaSession> start(CdIo_t* cdio, bool image, int& byteOrder) {
        cdrom_drive_t* drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
        if (drive == nullptr) return nullptr;
        drive->bigendianp = byteOrder;
        if (cdio_cddap_open(drive) != 0) {
            cdio_cddap_close_no_free_cdio(drive);
            return nullptr;
        }
        cdrom_paranoia_t* paranoia = cdio_paranoia_init(drive);
        if (paranoia == nullptr) {
            cdio_cddap_close_no_free_cdio(drive);
            return nullptr;
        }
        byteOrder = drive->bigendianp;
        cdio_paranoia_modeset(
            paranoia, image ? PARANOIA_MODE_DISABLE : PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        return std::unique_ptr<ParanoiaSession>(new ParanoiaSession(drive, paranoia));
    }
    ~ParanoiaSession() {
        cdio_paranoia_free(paranoia_);
        cdio_cddap_close_no_free_cdio(drive_);
    }
    ParanoiaSession(const ParanoiaSession&) = delete;
    ParanoiaSession& operator=(const ParanoiaSession&) = delete;

    // Where the next read follows on from the last one; any other read is a seek.
    bool follows(std::int32_t lba) const { return lba == next_; }

    bool read(std::int32_t lba, std::int16_t* out) {
        if (lba != next_) cdio_paranoia_seek(paranoia_, lba, SEEK_SET);
        const std::int16_t* samples =
            cdio_paranoia_read_limited(paranoia_, ignoreProgress, ParanoiaRetries);
        if (samples == nullptr) {
            next_ = -1;
            return false;
        }
        std::memcpy(out, samples, SamplesPerSector * sizeof(std::int16_t));
        next_ = lba + 1;
        return true;
    }

  private:
    ParanoiaSession(cdrom_drive_t* drive, cdrom_paranoia_t* paranoia)
        : drive_(drive), paranoia_(paranoia) {}
    static void ignoreProgress(long /*offset*/, paranoia_cb_mode_t /*stage*/) {}

    cdrom_drive_t* drive_;
    cdrom_paranoia_t* paranoia_;
    std::int32_t next_ = -1;
};

void endAudioBeforeSecondSession(CdIo_t* cdio, std::vector<TrackInfo>& toc) {
    lsn_t lastSession = 0;
    if (cdio_get_last_session(cdio, &lastSession) != DRIVER_OP_SUCCESS) return;
    toc = withoutSessionGap(std::move(toc), lastSession);
}

std::vector<TrackInfo> readToc(CdIo_t* cdio) {
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return {};
    std::vector<TrackInfo> toc;
    for (int t = first; t < first + count; ++t) {
        const auto track = static_cast<track_t>(t);
        const bool last = t == first + count - 1;
        const lsn_t start = cdio_get_track_lsn(cdio, track);
        const lsn_t end =
            cdio_get_track_lsn(cdio, last ? track_t{CDIO_CDROM_LEADOUT_TRACK} : track_t(t + 1));
        if (start == CDIO_INVALID_LSN || end == CDIO_INVALID_LSN || end < start) return {};
        toc.push_back(
            {start, end - start, cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO});
    }
    return toc;
}

// libcdio hands CD-Text out in UTF-8 whatever the disc stored (ISO-8859-1 on most
// discs, MS-JIS on Japanese ones), so no guess about the encoding is made here.
QString cdText(const cdtext_t* text, cdtext_field_t field, int track) {
    const char* value = cdtext_get_const(text, field, static_cast<track_t>(track));
    return value != nullptr ? QString::fromUtf8(value).trimmed() : QString();
}

// The album and the titles of the tracks in the table of contents. A disc may carry
// several languages: Spanish where it has it, else the block libcdio starts with.
DiscTexts readTexts(CdIo_t* cdio, std::size_t tracks) {
    cdtext_t* text = cdio_get_cdtext(cdio);
    if (text == nullptr) return {};
    if (!cdtext_select_language(text, CDTEXT_LANGUAGE_SPANISH)) {
        cdtext_set_language_index(text, 0);
    }
    DiscTexts texts;
    texts.album = cdText(text, CDTEXT_FIELD_TITLE, 0);
    const QString discPerformer = cdText(text, CDTEXT_FIELD_PERFORMER, 0);
    const track_t first = cdio_get_first_track_num(cdio);
    for (std::size_t t = 0; t < tracks; ++t) {
        const int track = first + static_cast<int>(t);
        TrackText trackText{cdText(text, CDTEXT_FIELD_TITLE, track),
                            cdText(text, CDTEXT_FIELD_PERFORMER, track)};
        // Compilations name a performer per track; other discs only the disc's.
        if (trackText.performer.isEmpty()) trackText.performer = discPerformer;
        texts.tracks.push_back(std::move(trackText));
    }
    const bool any = !texts.album.isEmpty() ||
                     std::any_of(texts.tracks.begin(), texts.tracks.end(), [](const TrackText& t) {
                         return !t.title.isEmpty() || !t.performer.isEmpty();
                     });
    return any ? texts : DiscTexts{};
}

driver_id_t imageDriver(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cue")) return DRIVER_BINCUE;
    if (suffix == QLatin1String("toc")) return DRIVER_CDRDAO;
    if (suffix == QLatin1String("nrg")) return DRIVER_NRG;
    return DRIVER_UNKNOWN;
}

QString defaultDrive() {
    driver_id_t driver = DRIVER_DEVICE;
    char* device = cdio_get_default_device_driver(&driver);
    if (device == nullptr) return {};
    QString path = QFile::decodeName(device);
    cdio_free(device);
    return path;
}

}  // namespace

std::vector<TrackInfo> withoutSessionGap(std::vector<TrackInfo> toc,
                                         std::int32_t lastSessionStart) {
    if (lastSessionStart <= 0) return toc;
    for (std::size_t t = 0; t + 1 < toc.size(); ++t) {
        TrackInfo& track = toc[t];
        const TrackInfo& next = toc[t + 1];
        if (!track.audio || next.audio || next.firstSector != lastSessionStart) continue;
        if (track.sectorCount > SessionGapSectors) track.sectorCount -= SessionGapSectors;
    }
    return toc;
}

struct CdioSource::Disc {
    explicit Disc(CdioHandle h) : handle(std::move(h)) {}
    CdioHandle handle;
    // Declared after the handle it reads from, so that it is freed first.
    std::unique_ptr<ParanoiaSession> paranoia;
    bool paranoiaTried = false;
    int byteOrder = -1;  // as the disc's first session found it
};

std::unique_ptr<CdioSource> CdioSource::open(const QString& path, QString* error) {
    auto failWith = [error](const QString& text) {
        if (error != nullptr) *error = text;
        return std::unique_ptr<CdioSource>();
    };
    installCdioLog();
    const QString target = path.isEmpty() ? defaultDrive() : path;
    if (target.isEmpty()) {
        return failWith(QStringLiteral("No se ha encontrado ninguna unidad de CD en este equipo."));
    }
    const QFileInfo info(target);
    if (!info.exists()) {
        return failWith(QStringLiteral("No existe %1.").arg(quoted(target)));
    }
    const bool image = info.isFile();
    CdIo_t* cdio = cdio_open(QFile::encodeName(target).constData(),
                             image ? imageDriver(target) : DRIVER_DEVICE);
    if (cdio == nullptr) {
        return failWith(
            image ? QStringLiteral("No se puede leer la imagen de disco %1.").arg(quoted(target))
                  : QStringLiteral("No se puede abrir la unidad de CD %1.").arg(quoted(target)));
    }
    auto disc = std::make_unique<Disc>(CdioHandle(cdio));
    std::unique_ptr<CdioSource> source(new CdioSource(target, image, std::move(disc)));
    if (image && source->tableOfContents().empty()) {
        return failWith(
            QStringLiteral("La imagen de disco %1 no tiene ninguna pista.").arg(quoted(target)));
    }
    return source;
}

CdioSource::CdioSource(QString path, bool image, std::unique_ptr<Disc> disc)
    : path_(std::move(path)), image_(image), disc_(std::move(disc)) {
    std::vector<TrackInfo> toc = readToc(disc_->handle.get());
    if (!image_) endAudioBeforeSecondSession(disc_->handle.get(), toc);
    DiscTexts texts = readTexts(disc_->handle.get(), toc.size());
    setDisc(std::move(toc), std::move(texts));
    if (image_) {
        // libcdio names the file that holds the sectors (the .bin of a cue sheet).
        const char* source = cdio_get_arg(disc_->handle.get(), "source");
        dataFile_ = source != nullptr ? QFile::decodeName(source) : path_;
        dataSize_ = QFileInfo(dataFile_).size();
    }
}

CdioSource::~CdioSource() = default;

QString CdioSource::name() const {
    return image_ ? QFileInfo(path_).fileName() : path_;
}

std::vector<TrackInfo> CdioSource::tableOfContents() {
    // A read in progress (maybe seconds of retries on a scratch) means the disc is in, as
    // it was: the window is not held up for it. An image never changes.
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!image_ && lock.try_lock()) {
        // A drive says whether its medium changed since it was last asked; where it
        // cannot tell, look again every time.
        if (disc_ == nullptr || cdio_get_media_changed(disc_->handle.get()) != 0) reopenDrive();
    }
    std::lock_guard discLock(discMutex_);
    return toc_;
}

void CdioSource::reopenDrive() {
    // libcdio keeps the table of contents it read first, so a new disc needs a new handle.
    disc_.reset();
    setDisc({}, {});
    CdIo_t* cdio = cdio_open(QFile::encodeName(path_).constData(), DRIVER_DEVICE);
    if (cdio == nullptr) return;
    disc_ = std::make_unique<Disc>(CdioHandle(cdio));
    std::vector<TrackInfo> toc = readToc(cdio);
    endAudioBeforeSecondSession(cdio, toc);
    DiscTexts texts = readTexts(cdio, toc.size());
    setDisc(std::move(toc), std::move(texts));
}

DiscTexts CdioSource::texts() const {
    std::lock_guard lock(discMutex_);
    return texts_;
}

void CdioSource::setDisc(std::vector<TrackInfo> toc, DiscTexts texts) {
    std::lock_guard lock(discMutex_);
    toc_ = std::move(toc);
    texts_ = std::move(texts);
}

bool CdioSource::readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                             QString* error) {
    std::lock_guard lock(mutex_);
    struct EjectAfter {
        CdioSource& source;
        ~EjectAfter() {
            if (source.ejectAsked_.exchange(false)) source.ejectNow();
        }
    } ejectAfter{*this};
    for (std::int32_t i = 0; i < sectorCount; ++i) {
        std::int16_t* sector = out + std::size_t(i) * SamplesPerSector;
        const std::int32_t lba = firstSector + i;
        if (!isAudio(lba)) {
            std::fill_n(sector, SamplesPerSector, std::int16_t{0});
        } else if (!readAudioSector(lba, sector, error)) {
            return false;
        }
    }
    // libcdio and cdio-paranoia read a shrunken image as silence without a word.
    return !image_ || imageIntact(error);
}

bool CdioSource::imageIntact(QString* error) const {
    const QFileInfo file(dataFile_);
    if (file.exists() && file.size() >= dataSize_) return true;
    if (error != nullptr) {
        *error = file.exists()
                     ? QStringLiteral("La imagen de disco %1 se ha acortado durante la lectura.")
                           .arg(quoted(dataFile_))
                     : QStringLiteral("La imagen de disco %1 ha desaparecido durante la lectura.")
                           .arg(quoted(dataFile_));
    }
    return false;
}

bool CdioSource::readAudioSector(std::int32_t lba, std::int16_t* out, QString* error) {
    const auto cannotRead = [&] {
        if (error != nullptr) {
            *error = QStringLiteral("No se puede leer el sector %1 del disco %2.")
                         .arg(lba)
                         .arg(quoted(path_));
        }
        return false;
    };
    // An image, once a session has worked out its byte order, is read as it is: nothing
    // of cdio-paranoia is needed to read a file once a sector, and a session's set-up at
    // every song's seek costs more than the song's reads.
    if (image_ && disc_->byteOrder >= 0) {
        if (cdio_read_audio_sector(disc_->handle.get(), out, lba) != DRIVER_OP_SUCCESS)
            // Past what a shrunken image still holds, its file is named.
            return imageIntact(error) && cannotRead();
        if (disc_->byteOrder != HostBigEndian) {
            for (std::int32_t i = 0; i < SamplesPerSector; ++i)
                out[i] = static_cast<std::int16_t>((static_cast<std::uint16_t>(out[i]) << 8) |
                                                   (static_cast<std::uint16_t>(out[i]) >> 8));
        }
        return true;
    }
    // A session that seeks holds on to more memory with every jump (some 80 MB over twenty
    // plays); a fresh one per seek stays small and reads faster. Its set-up costs some
    // milliseconds, which the player hides by reading a written range ahead.
    if (disc_->paranoia != nullptr && !disc_->paranoia->follows(lba)) {
        disc_->paranoia.reset();
        disc_->paranoiaTried = false;
    }
    if (!disc_->paranoiaTried) {
        disc_->paranoia = ParanoiaSession::start(disc_->handle.get(), image_, disc_->byteOrder);
        disc_->paranoiaTried = true;
    }
    if (disc_->paranoia != nullptr && disc_->paranoia->read(lba, out)) return true;
    return cannotRead();
}

bool CdioSource::isAudio(std::int32_t lba) const {
    if (disc_ == nullptr) return false;
    return std::any_of(toc_.begin(), toc_.end(), [lba](const TrackInfo& t) {
        return t.audio && lba >= t.firstSector && lba < t.firstSector + t.sectorCount;
    });
}

void CdioSource::eject() {
    if (image_) return;
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        ejectAsked_ = true;
        return;
    }
    ejectNow();
}

void CdioSource::ejectNow() {
    // libcdio frees the handle it ejects through; eject by name with none of ours open.
    disc_.reset();
    setDisc({}, {});
    cdio_eject_media_drive(QFile::encodeName(path_).constData());
}

}  // namespace cdaudio
