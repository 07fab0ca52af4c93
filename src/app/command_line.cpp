#include "app/command_line.h"

#include <QCommandLineParser>

namespace app {

namespace {

constexpr int UsageErrorCode = 2;

QString helpText() {
    return QStringLiteral(
        "Uso: grabeta [opciones]\n"
        "Ayuda a copiar canciones de discos compactos de audio en una cinta de casete.\n"
        "\n"
        "Opciones:\n"
        "  --drive RUTA   Usa la unidad de CD o la imagen de disco (.cue, .toc, .nrg)\n"
        "                 de RUTA. Se puede repetir: varias rutas forman un cambiador\n"
        "                 de discos, con una ventana para cambiar el disco de la unidad.\n"
        "                 RUTA también puede ser una carpeta de archivos de sonido\n"
        "                 (una pista por archivo, o las de la hoja .cue que tenga),\n"
        "                 una hoja .cue con sus archivos\n"
        "                 (FLAC, WAV, AIFF, Ogg, MP3) o una lista .m3u.\n"
        "  --demo         Usa tres discos de demostración en lugar de una unidad.\n"
        "  --output NOMBRE\n"
        "                 Reproduce en la salida de sonido NOMBRE: su descripción\n"
        "                 (o una parte que solo tenga ella) o su identificador, con\n"
        "                 mayúsculas o minúsculas. Sin esta opción se usa la salida\n"
        "                 elegida la última vez en la ventana «Unidad de CD».\n"
        "  --no-sound     No usa la salida de sonido: los discos se reproducen en\n"
        "                 silencio y solo pasa el tiempo (para pruebas).\n"
        "  --export-sides LISTA CARPETA\n"
        "                 Sin abrir la ventana, guarda las dos caras del plan de la\n"
        "                 lista guardada LISTA como archivos de sonido en CARPETA\n"
        "                 («<título> - Cara A.flac», «… Cara B.flac»), cada una con\n"
        "                 su hoja .cue. Los discos de la lista se dan con --drive\n"
        "                 (o --demo), como siempre.\n"
        "  --format flac|wav\n"
        "                 El formato de --export-sides; sin esta opción, FLAC.\n"
        "  --title TÍTULO\n"
        "                 El título de la cinta para --export-sides: da nombre a los\n"
        "                 archivos y va en sus etiquetas. Sin esta opción, el de la\n"
        "                 carátula (los álbumes de la lista). Un título demasiado\n"
        "                 largo para un nombre de archivo se acorta en los nombres,\n"
        "                 no en las etiquetas.\n"
        "  --export-deck-test ARCHIVO\n"
        "                 Sin abrir la ventana, guarda en ARCHIVO (.flac o .wav) la\n"
        "                 señal de prueba de la pletina, para grabarla en una cinta\n"
        "                 desde otro reproductor.\n"
        "  --analyse-deck GRABACION\n"
        "                 Sin abrir la ventana, analiza GRABACION, un archivo de sonido\n"
        "                 con la reproducción de esa cinta, y muestra la velocidad, el\n"
        "                 lloro y la fluctuación, el nivel, la respuesta, el azimut y\n"
        "                 el ruido de la pletina.\n"
        "  --json         Con --analyse-deck: las cifras en un objeto JSON.\n"
        "  -h, --help     Muestra esta ayuda.\n"
        "  -v, --version  Muestra la versión.\n"
        "\n"
        "Sin opciones se usa la unidad de CD del equipo.\n");
}

CommandLine usageError(const QString& problem) {
    CommandLine result;
    result.outcome = CommandLine::Outcome::Error;
    result.exitCode = UsageErrorCode;
    result.text =
        QStringLiteral("grabeta: %1\nUsa «grabeta --help» para ver las opciones.\n").arg(problem);
    return result;
}

CommandLine parseFailure(const QCommandLineParser& parser, const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return usageError(QStringLiteral("opción desconocida «%1%2».").arg(dashes, name));
    }
    // The only other way parsing fails is an option without its value: the last argument.
    if (!arguments.isEmpty() && arguments.last() == QLatin1String("--output"))
        return usageError(QStringLiteral("falta el nombre después de --output."));
    if (!arguments.isEmpty() && arguments.last() == QLatin1String("--export-sides"))
        return usageError(QStringLiteral("falta la lista después de --export-sides."));
    if (!arguments.isEmpty() && arguments.last() == QLatin1String("--format"))
        return usageError(QStringLiteral("falta el formato después de --format."));
    if (!arguments.isEmpty() && arguments.last() == QLatin1String("--title"))
        return usageError(QStringLiteral("falta el título después de --title."));
    if (!arguments.isEmpty() && arguments.last() == QLatin1String("--export-deck-test"))
        return usageError(QStringLiteral("falta el archivo después de --export-deck-test."));
    if (!arguments.isEmpty() && arguments.last() == QLatin1String("--analyse-deck"))
        return usageError(QStringLiteral("falta la grabación después de --analyse-deck."));
    return usageError(QStringLiteral("falta la ruta después de --drive."));
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption drive(QStringLiteral("drive"), QString(), QStringLiteral("RUTA"));
    const QCommandLineOption demo(QStringLiteral("demo"));
    const QCommandLineOption noSound(QStringLiteral("no-sound"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("NOMBRE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption exportSides(QStringLiteral("export-sides"), QString(),
                                         QStringLiteral("LISTA"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMATO"));
    const QCommandLineOption title(QStringLiteral("title"), QString(), QStringLiteral("TÍTULO"));
    const QCommandLineOption deckTest(QStringLiteral("export-deck-test"), QString(),
                                      QStringLiteral("ARCHIVO"));
    const QCommandLineOption analyseDeck(QStringLiteral("analyse-deck"), QString(),
                                         QStringLiteral("GRABACION"));
    const QCommandLineOption json(QStringLiteral("json"));
    parser.addOptions({drive, demo, noSound, output, help, version, exportSides, format, title,
                       deckTest, analyseDeck, json});

    if (!parser.parse(arguments)) return parseFailure(parser, arguments);

    CommandLine result;
    if (parser.isSet(help)) {
        result.outcome = CommandLine::Outcome::ShowHelp;
        result.text = helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = CommandLine::Outcome::ShowVersion;
        result.text = QStringLiteral("Grabeta 1.0\n");
        return result;
    }
    QStringList positional = parser.positionalArguments();
    // The deck's two options stand alone: neither plays a disc nor opens a window.
    if (parser.isSet(deckTest) || parser.isSet(analyseDeck)) {
        if (parser.isSet(deckTest) && parser.isSet(analyseDeck))
            return usageError(
                QStringLiteral("--export-deck-test y --analyse-deck no se pueden usar juntos."));
        const QString name = parser.isSet(deckTest) ? QStringLiteral("--export-deck-test")
                                                    : QStringLiteral("--analyse-deck");
        for (const QCommandLineOption* other :
             {&exportSides, &format, &title, &drive, &demo, &noSound, &output})
            if (parser.isSet(*other))
                return usageError(
                    QStringLiteral("--%1 no vale con %2.").arg(other->names().constFirst(), name));
        if (!positional.isEmpty())
            return usageError(QStringLiteral("argumento inesperado «%1».").arg(positional.first()));
        if (parser.isSet(deckTest)) {
            if (parser.isSet(json))
                return usageError(QStringLiteral("--json solo vale con --analyse-deck."));
            result.deckTestFile = parser.value(deckTest);
            const QString suffix = result.deckTestFile.section(QLatin1Char('.'), -1).toLower();
            if (result.deckTestFile.isEmpty() || !result.deckTestFile.contains(QLatin1Char('.')) ||
                (suffix != QLatin1String("flac") && suffix != QLatin1String("wav")))
                return usageError(QStringLiteral(
                    "el archivo de --export-deck-test tiene que acabar en .flac o .wav."));
        } else {
            result.deckRecording = parser.value(analyseDeck);
            if (result.deckRecording.isEmpty())
                return usageError(QStringLiteral("la grabación de --analyse-deck está vacía."));
            result.deckJson = parser.isSet(json);
        }
        return result;
    }
    if (parser.isSet(json))
        return usageError(QStringLiteral("--json solo vale con --analyse-deck."));
    if (parser.isSet(exportSides)) {
        result.exportList = parser.value(exportSides);
        if (result.exportList.isEmpty())
            return usageError(QStringLiteral("la lista de --export-sides está vacía."));
        if (positional.isEmpty())
            return usageError(
                QStringLiteral("falta la carpeta después de la lista de --export-sides."));
        result.exportFolder = positional.takeFirst();
        if (result.exportFolder.isEmpty())
            return usageError(QStringLiteral("la carpeta de --export-sides está vacía."));
        result.exportFormat =
            parser.isSet(format) ? parser.value(format).toLower() : QStringLiteral("flac");
        if (result.exportFormat != QLatin1String("flac") &&
            result.exportFormat != QLatin1String("wav"))
            return usageError(QStringLiteral("el formato «%1» no existe: usa flac o wav.")
                                  .arg(parser.value(format)));
        if (parser.isSet(title)) {
            result.exportTitle = parser.value(title).simplified();
            if (result.exportTitle.isEmpty())
                return usageError(QStringLiteral("el título de --title está vacío."));
        }
    } else if (parser.isSet(format)) {
        return usageError(QStringLiteral("--format solo vale con --export-sides."));
    } else if (parser.isSet(title)) {
        return usageError(QStringLiteral("--title solo vale con --export-sides."));
    }
    if (!positional.isEmpty()) {
        return usageError(QStringLiteral("argumento inesperado «%1».").arg(positional.first()));
    }
    result.demo = parser.isSet(demo);
    result.timeOnly = parser.isSet(noSound);
    result.drives = parser.values(drive);
    if (result.demo && !result.drives.isEmpty()) {
        return usageError(QStringLiteral("--demo y --drive no se pueden usar juntos."));
    }
    if (result.drives.contains(QString())) {
        return usageError(QStringLiteral("la ruta de --drive está vacía."));
    }
    if (parser.isSet(output)) {
        // Given more than once, the last one counts, as with most programs.
        result.output = parser.value(output);
        if (result.output.trimmed().isEmpty())
            return usageError(QStringLiteral("el nombre de --output está vacío."));
        if (result.timeOnly)
            return usageError(QStringLiteral("--no-sound y --output no se pueden usar juntos."));
    }
    return result;
}

}  // namespace app
