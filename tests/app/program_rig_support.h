#pragma once
// The whole program as a user starts it, for the tests that record a tape: the device
// built from a command line with --drive paths, the drive window beside the main window,
// the real message boxes, time and sound output; and what a user does with them, clicks,
// typing and discs put in through the drive window.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "backends/device_factory.h"
#include "backends/output_choice.h"
#include "cdaudio/cd_audio_device.h"
#include "prompt_answerer_support.h"
#include "support/find_widget.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/qt_seams.h"
#include "windows/startup.h"
#include "windows/startup_window.h"

class QMessageBox;

namespace tape {

// How far a silence between two songs may stray from the chosen one: two songs of one
// side and disc go on in one sound stream, the silence counted in frames, so this only
// absorbs the rounding of a frame to milliseconds.
inline constexpr double SilenceToleranceMs = 5.0;
// How much longer than the chosen silence the time after a prompt may be. It is counted
// from the answer on the sound stream's own clock; the program's few milliseconds of
// work after the answer and the clock's error lie in it, and where no silence follows,
// the start of a new stream. Under AddressSanitizer every step of the window's thread
// is slower; that build checks memory, the normal build checks the timing.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double PromptSilenceToleranceMs = 150.0;
#else
inline constexpr double PromptSilenceToleranceMs = 50.0;
#endif
// How much shorter than the chosen silence the time after a prompt may seem: the box's
// open time and the end of the song before it are each read on a clock of their own.
inline constexpr double PromptClockSlackMs = 20.0;

// One sound stream goes on through every prompt, so that the output stays the one the
// recording started on: where no silence is cued after a prompt (the tape turn, or no
// silence chosen), what the stream holds, up to its quarter of a second, is heard first.
inline constexpr double UncuedPromptToleranceMs = PromptSilenceToleranceMs + 250.0;

QString discPrompt(int disc, const QString& album = {});
inline const QString EndMessage = QStringLiteral("La grabación ha terminado.");

class ProgramRig : public ::testing::Test {
  protected:
    // Skips the test where there is no null sink to record; makes the screenshot folder.
    void SetUp() override;
    void TearDown() override;

    // As main() does, with the command line a user would type: --drive for each path,
    // then the options given (--output NAME, say). afterLoad runs once the main window is
    // loaded and before it is shown.
    void startProgram(const QStringList& drives,
                      const std::function<void(windows::StartupWindow&)>& afterLoad = {},
                      const QStringList& options = {});

    static void settle();
    // Runs the event loop until done() or the time is up. Not QTest::qWait: it sleeps
    // between its rounds of events, and every timer of the program would fire late.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs);

    template <typename T>
    T& widget(const char* name) {
        return support::child<T>(*main_, name);
    }
    catalogue::ProgramState& state() { return main_->state(); }
    const catalogue::Cancion& plannedSong(int position);

    // A click on a window makes it the active one, as the window manager does; the
    // offscreen platform leaves activation where a closed box had it.
    void activateMain();
    void click(QWidget& target);
    void click(const char* name);
    void type(const char* name, const QString& text);
    // Chooses a disc in the drive window and puts it in, as the user does.
    void insertDisc(int index);
    // Puts in the disc a prompt asks for; returns its number, or 0 for another prompt.
    // A program that keeps asking past maxPrompts ends the test.
    int insertDiscAskedFor(const Prompt& prompt, std::size_t maxPrompts);
    // The main window and the drive window side by side, and an open box below the drive
    // window, saved as <shotPrefix_><name>.png in the screenshot folder.
    void screenshot(const QString& name, QWidget* box = nullptr);
    // How long the prompts of the recording before plan position k stayed open.
    qint64 promptsOpenBefore(int position) const;

    QTemporaryDir dir_;
    QString shots_;
    QString shotPrefix_;
    QElapsedTimer clock_;

    cdaudio::DeviceSetup setup_;
    cdaudio::CdAudioDevice* device_ = nullptr;
    windows::QtMessageBoxes boxes_;
    windows::SystemTimeOfDay timeOfDay_;
    windows::EventYielder yielder_;
    std::unique_ptr<windows::DriveWindow> drive_;
    // The output wanted and the one the player has, as main() keeps them.
    std::unique_ptr<cdaudio::OutputChoice> outputChoice_;
    std::unique_ptr<windows::Startup> startup_;
    windows::MainWindow* main_ = nullptr;
    std::unique_ptr<PromptAnswerer> answerer_;
    bool recording_ = false;
    std::size_t prompted_ = 0;  // prompts before the recording
    std::unique_ptr<QObject> watch_;
};

}  // namespace tape
