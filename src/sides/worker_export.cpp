// The export on a worker thread: the window's thread stays free for its events (a repaint,
// the progress dialog's Cancel) and never runs the encoder, and it still answers every
// question the export has for it, a disc to find or to ask for.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <thread>

#include "sides/side_export.h"

namespace sides {

namespace {

// How often the caller hears of the progress.
constexpr int ProgressIntervalMs = 100;

}  // namespace

ExportOutcome exportSidesOnWorker(const recording::SideProgram& program,
                                  const ExportRequest& request, const DiscFinder& discs,
                                  const Progress& progress) {
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> cancel{false};
    QObject here;  // the caller's thread, for the calls back to it
    QEventLoop loop;
    // The finder runs where the discs and the boxes live; the worker waits for its answer.
    const DiscFinder onCaller = [&](int cd, QString* error) {
        DiscFound found;
        QString why;
        QMetaObject::invokeMethod(
            &here, [&] { found = discs(cd, &why); }, Qt::BlockingQueuedConnection);
        if (error) *error = why;
        return found;
    };
    ExportOutcome outcome;
    std::thread worker([&] {
        outcome = exportSides(program, request, onCaller, [&](std::int64_t d, std::int64_t t) {
            done = d;
            total = t;
            return !cancel.load();
        });
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer tell;
    tell.setInterval(ProgressIntervalMs);
    QObject::connect(&tell, &QTimer::timeout, &here, [&] {
        if (progress && !progress(done.load(), total.load())) cancel = true;
    });
    tell.start();
    loop.exec();
    worker.join();
    if (progress && outcome.end == ExportOutcome::End::Written) progress(done.load(), total.load());
    return outcome;
}

}  // namespace sides
