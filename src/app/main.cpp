// Grabeta: copies songs from audio CDs onto a cassette tape.
#include <QApplication>
#include <QFont>

#include "windows/main_window.h"
#include "windows/qt_seams.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
