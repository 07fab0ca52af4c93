#pragma once
// The program's command line. Parsing never exits: it says what to do, and main()
// prints the text and leaves with the exit code where the command line asks for that.

#include <QString>
#include <QStringList>

#include "backends/device_factory.h"

namespace app {

struct CommandLine {
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };

    Outcome outcome = Outcome::Run;
    bool demo = false;
    bool timeOnly = false;  // --no-sound: plays keep time in silence, on purpose
    QStringList drives;     // --drive paths in the order given
    QString output;         // --output: the sound output for this run; empty: the remembered one
    // --export-sides LISTA CARPETA: the sides of a saved list's plan written as audio
    // files into a folder, with no window. Empty: the program's window.
    QString exportList;
    QString exportFolder;
    QString exportFormat;  // "flac" (the default) or "wav"
    QString exportTitle;   // --title: the tape's title; empty: the card's
    // --export-deck-test ARCHIVO: the deck's test signal written to a file (FLAC or WAV).
    QString deckTestFile;
    // --analyse-deck GRABACION [--json]: a recording of the test signal's playback
    // analysed, the figures printed (as one JSON object with --json).
    QString deckRecording;
    bool deckJson = false;
    // For help and version: the text for standard output; for an error: the text for
    // standard error. Ends with a newline.
    QString text;
    int exitCode = 0;

    bool exits() const { return outcome != Outcome::Run; }
    bool exportsSides() const { return !exportList.isEmpty(); }
    bool exportsDeckTest() const { return !deckTestFile.isEmpty(); }
    bool analysesDeck() const { return !deckRecording.isEmpty(); }
    // The device a run asks for.
    cdaudio::DeviceRequest deviceRequest() const {
        cdaudio::DeviceRequest request;
        request.demo = demo;
        request.drives = drives;
        request.timeOnlyPlayer = timeOnly;
        request.outputName = output;
        return request;
    }
};

// arguments[0] is the program itself, as in QCoreApplication::arguments().
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace app
