#pragma once
// The service's answers kept between runs, so that the same disc needs no network the
// second time: one file per disc under the user's cache folder, named after its disc ID
// (or, for a look-up by the table alone, a hash of the table), holding the answer as the
// service sent it. Written whole (files::writeWhole); only answers that were understood
// are kept, so a look-up that failed or found nothing asks the service again next time.

#include <QByteArray>
#include <QString>
#include <optional>

#include "titles/disc_id.h"

namespace titles {

class AnswerCache {
  public:
    // folder: where the files go; made when first written.
    explicit AnswerCache(QString folder) : folder_(std::move(folder)) {}
    // ~/.cache/Grabeta/musicbrainz (QStandardPaths::GenericCacheLocation).
    static QString defaultFolder();

    // The answer kept for the disc, when there is one that still reads as an answer.
    std::optional<QByteArray> find(const DiscIdentity& disc) const;
    // Keeps the answer; why it could not, in Spanish, empty on success.
    QString store(const DiscIdentity& disc, const QByteArray& answer) const;

    QString fileFor(const DiscIdentity& disc) const;
    const QString& folder() const { return folder_; }

  private:
    QString folder_;
};

}  // namespace titles
