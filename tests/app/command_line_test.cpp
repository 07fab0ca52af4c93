// What the command line asks for, without anything exiting inside the parser.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using app::CommandLine;
using Outcome = CommandLine::Outcome;

struct Case {
    QStringList arguments;
    Outcome outcome;
    bool demo;
    QStringList drives;
    int exitCode;
    QString textContains;
};

TEST(CommandLine, ParsesEveryForm) {
    const Case cases[] = {
        {{}, Outcome::Run, false, {}, 0, {}},
        {{"--demo"}, Outcome::Run, true, {}, 0, {}},
        {{"--drive", "/dev/sr1"}, Outcome::Run, false, {"/dev/sr1"}, 0, {}},
        {{"--drive", "a.cue", "--drive=b.cue"}, Outcome::Run, false, {"a.cue", "b.cue"}, 0, {}},
        {{"--help"}, Outcome::ShowHelp, false, {}, 0, "--drive RUTA"},
        {{"-h", "--demo"}, Outcome::ShowHelp, false, {}, 0, "--demo"},
        {{"--version"}, Outcome::ShowVersion, false, {}, 0, "Grabeta 1.0\n"},
        {{"-v"}, Outcome::ShowVersion, false, {}, 0, "Grabeta 1.0\n"},
        {{"--bogus"}, Outcome::Error, false, {}, 2, "«--bogus»"},
        {{"--drive"}, Outcome::Error, false, {}, 2, "--drive"},
        {{"--drive", ""}, Outcome::Error, false, {}, 2, "vacía"},
        {{"disco.cue"}, Outcome::Error, false, {}, 2, "«disco.cue»"},
        {{"--demo", "--drive", "a.cue"}, Outcome::Error, false, {}, 2, "juntos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine result = app::parseCommandLine(QStringList{"grabeta"} + c.arguments);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.exits(), c.outcome != Outcome::Run);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.outcome == Outcome::Run) {
            EXPECT_EQ(result.demo, c.demo);
            EXPECT_EQ(result.drives, c.drives);
            EXPECT_TRUE(result.text.isEmpty());
            const cdaudio::DeviceRequest request = result.deviceRequest();
            EXPECT_EQ(request.demo, c.demo);
            EXPECT_EQ(request.drives, c.drives);
            EXPECT_FALSE(request.timeOnlyPlayer);
        } else {
            EXPECT_TRUE(result.text.contains(c.textContains)) << result.text.toStdString();
            EXPECT_TRUE(result.text.endsWith('\n'));
        }
    }
}

// The export names a list and a folder; the format is FLAC unless told, and only the
// export takes one.
TEST(CommandLine, ExportSidesTakesAListAFolderAndAFormat) {
    struct ExportCase {
        QStringList arguments;
        QString list;        // for a run
        QString folder;      // for a run
        QString format;      // for a run
        QString error;       // else what the error says
        QString title = {};  // for a run
    };
    const ExportCase cases[] = {
        {{"--export-sides", "l.json", "caras", "--drive", "a.cue"}, "l.json", "caras", "flac", {}},
        {{"--demo", "--export-sides=l.json", "caras", "--format", "WAV"},
         "l.json",
         "caras",
         "wav",
         {}},
        {{"--export-sides", "l.json", "caras", "--format=flac"}, "l.json", "caras", "flac", {}},
        {{"--export-sides", "l.json"}, {}, {}, {}, "falta la carpeta"},
        {{"--export-sides"}, {}, {}, {}, "falta la lista"},
        {{"--export-sides", "l.json", "caras", "--format", "mp3"}, {}, {}, {}, "«mp3»"},
        {{"--export-sides", "l.json", "caras", "--format"}, {}, {}, {}, "falta el formato"},
        {{"--export-sides", "l.json", "caras", "otra"}, {}, {}, {}, "«otra»"},
        {{"--format", "wav"}, {}, {}, {}, "solo vale con --export-sides"},
        {{"--export-sides", "", "caras"}, {}, {}, {}, "vacía"},
        {{"--export-sides", "l.json", "caras", "--title", "  Para el  coche "},
         "l.json",
         "caras",
         "flac",
         {},
         "Para el coche"},
        {{"--export-sides", "l.json", "caras", "--title"}, {}, {}, {}, "falta el título"},
        {{"--export-sides", "l.json", "caras", "--title", " "},
         {},
         {},
         {},
         "título de --title está vacío"},
        {{"--title", "Cinta"}, {}, {}, {}, "--title solo vale con --export-sides"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine result = app::parseCommandLine(QStringList{"grabeta"} + c.arguments);
        if (c.error.isEmpty()) {
            ASSERT_EQ(result.outcome, Outcome::Run) << result.text.toStdString();
            EXPECT_TRUE(result.exportsSides());
            EXPECT_EQ(result.exportList, c.list);
            EXPECT_EQ(result.exportFolder, c.folder);
            EXPECT_EQ(result.exportFormat, c.format);
            EXPECT_EQ(result.exportTitle, c.title);
        } else {
            EXPECT_EQ(result.outcome, Outcome::Error);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(result.text.contains(c.error)) << result.text.toStdString();
        }
    }
    EXPECT_FALSE(app::parseCommandLine({"grabeta", "--demo"}).exportsSides());
    EXPECT_TRUE(app::parseCommandLine({"grabeta", "--help"}).text.contains("--export-sides"));
    EXPECT_TRUE(app::parseCommandLine({"grabeta", "--help"}).text.contains("--title TÍTULO"));
}

// Silence only on request: without it a machine with no sound output fails each play.
TEST(CommandLine, NoSoundAsksForTheTimeKeeper) {
    EXPECT_FALSE(app::parseCommandLine({"grabeta", "--demo"}).timeOnly);
    const CommandLine silent = app::parseCommandLine({"grabeta", "--demo", "--no-sound"});
    EXPECT_EQ(silent.outcome, Outcome::Run);
    EXPECT_TRUE(silent.timeOnly);
    EXPECT_TRUE(silent.demo);
    EXPECT_TRUE(silent.deviceRequest().timeOnlyPlayer);
    EXPECT_TRUE(app::parseCommandLine({"grabeta", "--help"}).text.contains("--no-sound"));
}

// The output is only named here; which output the name stands for is the factory's
// question, asked once the sound server can answer.
TEST(CommandLine, OutputNamesTheSoundOutputForThisRun) {
    struct OutputCase {
        QStringList arguments;
        QString output;  // for a run
        QString error;   // else what the error says
    };
    const OutputCase cases[] = {
        {{"--demo"}, {}, {}},
        {{"--output", "USB Audio"}, "USB Audio", {}},
        {{"--output=alsa_output.usb-1.analog-stereo"}, "alsa_output.usb-1.analog-stereo", {}},
        {{"--output", "uno", "--output", "dos"}, "dos", {}},
        {{"--output"}, {}, "falta el nombre después de --output."},
        {{"--demo", "--output"}, {}, "falta el nombre después de --output."},
        {{"--drive"}, {}, "falta la ruta después de --drive."},
        {{"--output", ""}, {}, "el nombre de --output está vacío."},
        {{"--output", "  "}, {}, "el nombre de --output está vacío."},
        {{"--output", "USB", "--no-sound"}, {}, "--no-sound y --output no se pueden usar juntos."},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine result = app::parseCommandLine(QStringList{"grabeta"} + c.arguments);
        if (c.error.isEmpty()) {
            ASSERT_EQ(result.outcome, Outcome::Run) << result.text.toStdString();
            EXPECT_EQ(result.output, c.output);
            EXPECT_EQ(result.deviceRequest().outputName, c.output);
        } else {
            EXPECT_EQ(result.outcome, Outcome::Error);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.text,
                      "grabeta: " + c.error + "\nUsa «grabeta --help» para ver las opciones.\n");
        }
    }
    const QString help = app::parseCommandLine({"grabeta", "--help"}).text;
    EXPECT_TRUE(help.contains("--output NOMBRE")) << help.toStdString();
    EXPECT_TRUE(help.contains("«Unidad de CD»"));
}

TEST(CommandLine, DeckOptionsStandAlone) {
    struct DeckCase {
        QStringList arguments;
        QString testFile;
        QString recording;
        bool json;
        QString error;  // empty: parsed
    };
    const DeckCase cases[] = {
        {{"--export-deck-test", "señal.flac"}, "señal.flac", {}, false, {}},
        {{"--export-deck-test=s.WAV"}, "s.WAV", {}, false, {}},
        {{"--analyse-deck", "toma.wav"}, {}, "toma.wav", false, {}},
        {{"--json", "--analyse-deck", "toma.ogg"}, {}, "toma.ogg", true, {}},
        {{"--export-deck-test", "s.mp3"}, {}, {}, false, ".flac o .wav"},
        {{"--export-deck-test", "señal"}, {}, {}, false, ".flac o .wav"},
        {{"--export-deck-test"}, {}, {}, false, "falta el archivo"},
        {{"--analyse-deck"}, {}, {}, false, "falta la grabación"},
        {{"--analyse-deck", ""}, {}, {}, false, "vacía"},
        {{"--export-deck-test", "s.flac", "--json"}, {}, {}, false, "--json solo vale"},
        {{"--json"}, {}, {}, false, "--json solo vale"},
        {{"--analyse-deck", "t.wav", "--export-deck-test", "s.flac"}, {}, {}, false, "juntos"},
        {{"--analyse-deck", "t.wav", "--demo"}, {}, {}, false, "--demo no vale con"},
        {{"--analyse-deck", "t.wav", "otra"}, {}, {}, false, "«otra»"},
    };
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine result = app::parseCommandLine(QStringList{"grabeta"} + c.arguments);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(result.outcome, Outcome::Error);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(result.text.contains(c.error)) << result.text.toStdString();
            continue;
        }
        EXPECT_EQ(result.outcome, Outcome::Run);
        EXPECT_EQ(result.deckTestFile, c.testFile);
        EXPECT_EQ(result.deckRecording, c.recording);
        EXPECT_EQ(result.deckJson, c.json);
        EXPECT_EQ(result.exportsDeckTest(), !c.testFile.isEmpty());
        EXPECT_EQ(result.analysesDeck(), !c.recording.isEmpty());
    }
    const QString help = app::parseCommandLine({"grabeta", "--help"}).text;
    EXPECT_TRUE(help.contains("--export-deck-test ARCHIVO"));
    EXPECT_TRUE(help.contains("--analyse-deck GRABACION"));
}

}  // namespace
