#include "backends/device_factory.h"

#include "backends/disc_paths.h"
#include "backends/file_disc.h"
#include "backends/sound_output.h"
#include "cdaudio/demo_discs.h"
#include "engine/clock_sink.h"
#include "engine/engine_player.h"

namespace cdaudio {

namespace {

QString withProgramName(const QString& line) {
    return QStringLiteral("grabeta: ") + line;
}

// The output named on the command line, else the one chosen last time; one that is not
// there now gives the default, said once.
std::unique_ptr<PcmPlayer> makeSoundPlayer(const DeviceHooks& hooks, const DeviceRequest& request,
                                           DeviceSetup* setup) {
    const QList<SoundOutput> outputs =
        hooks.listOutputs ? hooks.listOutputs() : QList<SoundOutput>();
    const OutputMatch match = request.outputName.isEmpty()
                                  ? matchRememberedOutput(outputs, request.rememberedOutput.id,
                                                          request.rememberedOutput.description)
                                  : matchOutputName(outputs, request.outputName);
    std::unique_ptr<PcmPlayer> sound = hooks.createSoundPlayer(match.id);
    // Without any sound output the notice below says all there is to say.
    if (!sound) return sound;
    if (!match.missing.isEmpty()) {
        setup->notices.append(withProgramName(
            match.missing + QStringLiteral("; se usa la salida predeterminada del sistema.")));
        QString sentence = match.missing;
        sentence[0] = sentence[0].toUpper();
        setup->windowNotices.append(
            sentence +
            QStringLiteral(": se usa la salida predeterminada del sistema.\n\n"
                           "Puedes elegir otra en «Salida de sonido», en la ventana «Unidad de "
                           "CD» (haz clic con el botón derecho en los botones de reproducción para "
                           "abrirla)."));
    }
    setup->outputs = outputs;
    setup->outputId = match.id;
    if (hooks.chooseOutput) {
        PcmPlayer* player = sound.get();
        setup->chooseOutput = [choose = hooks.chooseOutput, player](const QByteArray& id) {
            choose(*player, id);
        };
    }
    return sound;
}

std::unique_ptr<PcmPlayer> makePlayer(const DeviceHooks& hooks, const DeviceRequest& request,
                                      bool hasDiscs, DeviceSetup* setup) {
    // Silence that was asked for needs no notice.
    // A silent run follows the tape's own path, to an output that only keeps time.
    if (request.timeOnlyPlayer)
        return std::make_unique<engine::EnginePlayer>(
            std::make_unique<engine::ClockSinkOpener>(hooks.createClock), hooks.createClock(),
            false);
    if (std::unique_ptr<PcmPlayer> sound = makeSoundPlayer(hooks, request, setup)) return sound;
    // Without a disc there is nothing to hear anyway; one notice about that is enough.
    if (hasDiscs) {
        setup->notices.append(withProgramName(
            QStringLiteral("no hay salida de sonido; no se podrá grabar ninguna canción. "
                           "Con --no-sound los discos se reproducen en silencio.")));
        setup->windowNotices.append(QStringLiteral(
            "No hay salida de sonido: no se encuentra ningún servidor de sonido ni ninguna "
            "tarjeta de sonido, y no se podrá grabar ninguna canción.\n\n"
            "Conecta unos altavoces o una tarjeta de sonido y vuelve a abrir el programa, "
            "o ábrelo con la opción --no-sound para reproducir los discos en silencio."));
    }
    return std::make_unique<engine::EnginePlayer>(
        std::make_unique<engine::NoSinkOpener>(
            QStringLiteral("No hay salida de sonido: no se encuentra ningún servidor de sonido ni "
                           "ninguna tarjeta de sonido.")),
        std::make_unique<SteadyPlaybackClock>(), false);
}

// Only a real drive stays in the changer as a drive; images, folders, cue sheets and
// playlists are loose discs that the drive window puts in and takes out, however many.
DiscChanger::Kind kindOf(const DiscSource& disc) {
    return disc.isDrive() ? DiscChanger::Kind::Drive : DiscChanger::Kind::LooseDisc;
}

void fillWithDemoDiscs(DiscChanger& changer) {
    for (auto& disc : demoDiscs()) changer.add(std::move(disc));
    changer.insert(0);
}

bool fillWithPaths(DiscChanger& changer, const QStringList& paths, const DeviceHooks& hooks,
                   QString* error) {
    for (const QString& path : paths) {
        // Every disc of a folder of albums, or what stopped the first that failed.
        QStringList refusals;
        std::vector<OpenedDisc> discs = openDiscs(
            path,
            [&hooks](const QString& one, QString* failure) {
                std::unique_ptr<DiscSource> disc = hooks.openDisc(one, failure);
                if (!disc && failure->isEmpty())
                    *failure = QStringLiteral("no se puede abrir «%1».").arg(one);
                return disc;
            },
            &refusals);
        if (!refusals.isEmpty()) {
            *error = withProgramName(refusals.first());
            return false;
        }
        for (OpenedDisc& opened : discs) {
            // The same place named twice is one disc.
            if (changer.indexOfPath(opened.path) >= 0) continue;
            const DiscChanger::Kind kind = kindOf(*opened.disc);
            changer.add(std::move(opened.disc), kind, opened.path);
        }
    }
    changer.insert(0);
    return true;
}

// Discs the user adds in the drive window open as those of the command line do.
void letAddDiscs(DiscChanger& changer, const DeviceHooks& hooks) {
    if (!hooks.openDisc) return;
    changer.setOpener([open = hooks.openDisc](const QString& path, QStringList* refusals) {
        return openDiscs(path, open, refusals);
    });
}

void fillWithDefaultDrive(DiscChanger& changer, const DeviceHooks& hooks, DeviceSetup* setup) {
    QString why;
    if (std::unique_ptr<DiscSource> drive = hooks.openDisc(QString(), &why)) {
        changer.insert(changer.add(std::move(drive), DiscChanger::Kind::Drive));
        return;
    }
    setup->notices.append(withProgramName(QStringLiteral(
        "no hay ninguna unidad de CD; usa --drive CARPETA para leer una carpeta de archivos "
        "de sonido, --drive IMAGEN.cue para leer una imagen de disco o --demo para probar "
        "con los discos de demostración.")));
    setup->windowNotices.append(QStringLiteral(
        "No se encuentra ninguna unidad de CD.\n\n"
        "Para añadir canciones de carpetas de archivos de sonido, hojas CUE, listas de "
        "reproducción o imágenes de disco, pulsa «Añadir discos…» en la ventana «Unidad de "
        "CD», que se abre ahora. Una carpeta con una carpeta por álbum añade un disco por "
        "álbum.\n\n"
        "Para copiar un CD, conecta una unidad de CD, introduce el disco y vuelve a abrir el "
        "programa."));
}

}  // namespace

DeviceHooks DeviceHooks::system() {
    DeviceHooks hooks;
    hooks.openDisc = [](const QString& path, QString* error) {
        if (std::unique_ptr<DiscSource> files = openFileDisc(path, error);
            files || (error != nullptr && !error->isEmpty()))
            return files;
        return cdaudio::openDiscPath(path, error);
    };
    hooks.listOutputs = systemOutputs;
    hooks.createSoundPlayer = cdaudio::createSoundPlayer;
    hooks.chooseOutput = chooseSoundOutput;
    hooks.createClock = [] { return std::make_unique<SteadyPlaybackClock>(); };
    hooks.listInputs = systemInputs;
    hooks.openRecorder = openSoundRecorder;
    return hooks;
}

DeviceSetup createDevice(const DeviceRequest& request, const DeviceHooks& hooks) {
    DeviceSetup setup;
    auto changer = std::make_unique<DiscChanger>();
    if (request.demo) {
        fillWithDemoDiscs(*changer);
    } else if (!request.drives.isEmpty()) {
        if (!fillWithPaths(*changer, request.drives, hooks, &setup.error)) return setup;
    } else {
        fillWithDefaultDrive(*changer, hooks, &setup);
    }
    letAddDiscs(*changer, hooks);
    // Discs can be added in the drive window, so the lack of sound is told also when
    // there is none at the start (but for the demo, which has its own).
    std::unique_ptr<PcmPlayer> player =
        makePlayer(hooks, request, changer->count() > 0 || !request.demo, &setup);
    setup.device = std::make_unique<CdAudioDevice>(std::move(changer), std::move(player));
    // A run without sound (--no-sound, the export) does not reach the sound server at all.
    if (!request.timeOnlyPlayer) {
        if (hooks.listInputs) setup.inputs = hooks.listInputs();
        setup.openRecorder = hooks.openRecorder;
    }
    return setup;
}

}  // namespace cdaudio
