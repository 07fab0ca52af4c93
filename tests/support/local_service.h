#pragma once
// The title look-up's service, for every test: a port of this machine where nothing
// listens, unless a test points it at its own fixture server on 127.0.0.1. A window that
// a test makes never reaches the service's real address, whatever it is asked to do.

#include <QtGlobal>

namespace support {

inline constexpr char ClosedLocalService[] = "http://127.0.0.1:9/";

inline void keepServiceLocal() {
    qputenv("GRABETA_MUSICBRAINZ_URL", ClosedLocalService);
}

}  // namespace support
