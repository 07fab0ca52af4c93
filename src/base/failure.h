#pragma once
// Why something did not happen: a kind a caller can act on, and a text for the user
// (Spanish). An empty text is never the signal; the kind is.

#include <QString>

namespace base {

struct Failure {
    enum class Kind {
        None,         // nothing failed
        Cancelled,    // the user, or the caller, stopped it
        NotFound,     // what was asked for is not there (a file, a disc, an output)
        DeviceGone,   // the device or output went away while in use
        Stalled,      // the output stood still: a hole in what it played
        Refused,      // the input was read and refused (bad, too large, not ours)
        Io,           // a read or a write failed
        Unsupported,  // this build or this device cannot do it
        Other,
    };
    Kind kind = Kind::None;
    QString text;

    static Failure none() { return {}; }
    static Failure of(Kind kind, QString text) { return Failure{kind, std::move(text)}; }
    bool failed() const { return kind != Kind::None; }
    explicit operator bool() const { return failed(); }
    bool operator==(const Failure&) const = default;
};

}  // namespace base
