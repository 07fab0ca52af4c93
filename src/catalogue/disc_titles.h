#pragma once
// The titles of one disc as the user keeps them: the album, its performer, and per track
// (in the disc's table order) its title and performer. Any of them may be empty. Typed
// by hand or looked up; the list file keeps them.

#include <QString>
#include <vector>

namespace catalogue {

struct TrackTitle {
    QString title;
    QString performer;
};

struct DiscTitles {
    QString album;
    QString performer;
    std::vector<TrackTitle> tracks;
};

}  // namespace catalogue
