#pragma once
// "Comprobar la pletina…" on the plan grid's menu, beside the reference tone, and its
// dialog: it plays the deck's test signal through the program's player for the deck to
// record ("Grabar la señal de prueba"), and records the tape's playback from the input
// chosen in the drive window ("Analizar la reproducción") until the whole signal is in,
// then shows what the analysis says of the deck: each figure with a plain reading, and
// the frequency response of each channel as a plot. Both may run at once, for a deck
// that plays back what it records (three heads).

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "backends/sound_input.h"
#include "base/seams.h"
#include "deck/deck_analysis.h"

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace cdaudio {
class DiscSource;
class PcmPlayer;
}  // namespace cdaudio

namespace windows {

class MainWindow;
class ResponsePlot;
struct Subsystems;

// Opens a recording of the input the user chose; null with the reason when it cannot.
using DeckRecorderOpener = std::function<std::unique_ptr<cdaudio::SoundRecorder>(base::Failure*)>;

struct DeckUi {
    QAction* comprobar = nullptr;
    // The player the signal plays through (the device's, on the output the user chose).
    std::function<cdaudio::PcmPlayer*()> player;
    // Unset where the program has no sound input: analysing then says so.
    DeckRecorderOpener openRecorder;
};

// wireDeck (windows/subsystems.h) puts the item on the plan grid's menu, enabled as the
// reference tone is (an idle window with a list).
// Where the window's deck check records from (main() gives the drive window's choice).
void setDeckRecorder(MainWindow& window, DeckRecorderOpener open);

class DeckDialog : public QDialog {
    Q_OBJECT
  public:
    DeckDialog(cdaudio::PcmPlayer* player, DeckRecorderOpener open, forms::MessageBoxes& boxes,
               QWidget* parent = nullptr);
    ~DeckDialog() override;

    // For a look from outside (the tests).
    QPushButton& recordButton() { return *record_; }
    QPushButton& listenButton() { return *listen_; }
    QPushButton& stopButton() { return *stop_; }
    QLabel& recordStatus() { return *recordStatus_; }
    QLabel& listenStatus() { return *listenStatus_; }
    QProgressBar& recordProgress() { return *recordProgress_; }
    QProgressBar& listenProgress() { return *listenProgress_; }
    QLabel& figures() { return *figures_; }
    QLabel& readings() { return *readings_; }
    ResponsePlot& plot() { return *plot_; }
    bool playing() const { return disc_ != nullptr; }
    bool listening() const { return recorder_ != nullptr; }
    bool analysing() const { return worker_.joinable() && !resultShown_; }
    const std::optional<deck::Figures>& result() const { return result_; }

  protected:
    void done(int result) override;

  private:
    enum class Listen { Idle, Waiting, Found, Analysing };
    void toggleRecording();
    void startRecording();
    void stopRecording();
    void recordingFinished(bool ok, const QString& error);
    void startListening();
    void stopListening();
    void tick();
    void listenTick();
    void analyse();
    void showResult(const std::variant<deck::Figures, QString>& outcome);
    void setListen(Listen state);

    cdaudio::PcmPlayer* player_;
    DeckRecorderOpener open_;
    forms::MessageBoxes& boxes_;
    const std::int64_t signalFrames_;

    QPushButton* record_ = nullptr;
    QLabel* recordStatus_ = nullptr;
    QProgressBar* recordProgress_ = nullptr;
    QPushButton* listen_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* listenStatus_ = nullptr;
    QProgressBar* listenProgress_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* readings_ = nullptr;
    ResponsePlot* plot_ = nullptr;
    QTimer timer_;

    // The signal as it plays.
    std::unique_ptr<cdaudio::DiscSource> disc_;
    QElapsedTimer playClock_;

    // What is heard: the recording, and where the signal was found in it.
    std::unique_ptr<cdaudio::SoundRecorder> recorder_;
    Listen listenState_ = Listen::Idle;
    std::vector<float> heard_;
    std::int64_t lastLocated_ = 0;  // frames heard at the last look for the marker
    std::optional<deck::Found> found_;

    std::thread worker_;
    std::atomic<double> progress_{0.0};
    bool resultShown_ = true;
    std::optional<deck::Figures> result_;
};

}  // namespace windows
