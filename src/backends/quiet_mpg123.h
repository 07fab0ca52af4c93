#pragma once
// libsndfile decodes MP3 through libmpg123, which prints what it finds amiss in a stream
// ("Note: Illegal Audio-MPEG-Header ...") to standard error unless a handle is told to
// be quiet, and libsndfile never tells it. This program defines mpg123_new itself: the
// dynamic linker binds libsndfile's call to it, and it makes every handle quiet before
// handing it on. The damage is still reported, in our words, by the decoder.

namespace cdaudio {

// Whether libmpg123's handles are made quiet here: false where the library is missing.
// Calling it also keeps the definition in every program that decodes audio.
bool mpg123KeptQuiet();

}  // namespace cdaudio
