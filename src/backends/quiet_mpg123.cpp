#include "backends/quiet_mpg123.h"

#include <dlfcn.h>
#include <mpg123.h>

namespace {

using NewHandle = mpg123_handle* (*)(const char*, int*);
using SetParameter = int (*)(mpg123_handle*, int, long, double);

// The library's own functions, found past this program's definition.
NewHandle realNew() {
    static const auto function = reinterpret_cast<NewHandle>(dlsym(RTLD_NEXT, "mpg123_new"));
    return function;
}

SetParameter realSetParameter() {
    static const auto function =
        reinterpret_cast<SetParameter>(dlsym(RTLD_DEFAULT, "mpg123_param2"));
    return function;
}

}  // namespace

extern "C" MPG123_EXPORT mpg123_handle* mpg123_new(const char* decoder, int* error) {
    const NewHandle create = realNew();
    if (create == nullptr) {
        if (error != nullptr) *error = MPG123_ERR;
        return nullptr;
    }
    mpg123_handle* handle = create(decoder, error);
    if (handle != nullptr && realSetParameter() != nullptr)
        realSetParameter()(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return handle;
}

namespace cdaudio {

bool mpg123KeptQuiet() {
    return realNew() != nullptr && realSetParameter() != nullptr;
}

}  // namespace cdaudio
