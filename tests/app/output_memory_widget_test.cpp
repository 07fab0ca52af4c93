// The output chosen in the drive window, kept for the next run; a choice that cannot be
// kept is told to the user once, in a box as well as on standard error.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/output_memory.h"
#include "doubles/scripted_message_boxes.h"

namespace {

TEST(OutputMemory, AChoiceThatCannotBeKeptIsToldOnceInABox) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    doubles::ScriptedMessageBoxes boxes;
    QStringList lines;
    const QString good = dir.filePath(QStringLiteral("Grabeta/salida-de-sonido.json"));
    app::OutputMemory kept(good, boxes, [&](const QString& line) { lines << line; });
    kept.remember({"tarjeta", QStringLiteral("Tarjeta")});
    EXPECT_EQ(cdaudio::readRememberedOutput(good).id, "tarjeta");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(lines.isEmpty());

    // A folder in the file's place: no choice can be kept.
    const QString blocked = dir.filePath(QStringLiteral("Bloqueado/salida-de-sonido.json"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    app::OutputMemory lost(blocked, boxes, [&](const QString& line) { lines << line; });
    lost.remember({"a", QStringLiteral("A")});
    lost.remember({"b", QStringLiteral("B")});
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].style, forms::Style::Exclamation);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(
        QStringLiteral("La salida de sonido elegida se usa ahora, pero no se ha podido guardar "
                       "para la próxima vez: en su lugar hay una carpeta con el mismo nombre.")))
        << boxes.shown[0].text.toStdString();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("grabeta: no se puede guardar")));
}

}  // namespace
