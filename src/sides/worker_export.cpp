// The export on a worker thread: the window's thread stays free for its events (a repaint,
// the progress dialog's Cancel) and never runs the encoder, and it still answers every
// question the export has for it, a disc to find or to ask for.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <thread>

#include "sides/side_export.h"

namespace sides {

ExportOutcome exportSidesOnWorker(const recording::SideProgram& program,
                                  const ExportRequest& request, const DiscFinder& discs,
                                  const Progress& progress) {
    QObject here;  // the caller's thread, for the calls back to it
    QEventLoop loop;
    // The finder runs where the discs and the boxes live; the worker waits for its answer.
    const DiscFinder onCaller = [&](int cd, base::Failure* failure) {
        DiscFound found;
        base::Failure why;
        QMetaObject::invokeMethod(
            &here, [&] { found = discs(cd, &why); }, Qt::BlockingQueuedConnection);
        if (failure) *failure = why;
        return found;
    };
    // So does the progress, once a second of sound: a Cancel pressed meanwhile is heard at
    // the next one.
    const Progress toldOnCaller = [&](std::int64_t done, std::int64_t total) {
        if (!progress) return true;
        bool goOn = true;
        QMetaObject::invokeMethod(
            &here, [&] { goOn = progress(done, total); }, Qt::BlockingQueuedConnection);
        return goOn;
    };
    ExportOutcome outcome;
    std::thread worker([&] {
        outcome = exportSides(program, request, onCaller, toldOnCaller);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return outcome;
}

}  // namespace sides
