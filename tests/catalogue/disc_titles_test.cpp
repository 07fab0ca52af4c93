// The one reading of a song's titles: typed ones over the disc's own, field by field, and
// the dialog's starting rows agreeing with what the rest of the program shows.
#include "catalogue/disc_titles.h"

#include <gtest/gtest.h>

#include "catalogue/program_state.h"

namespace {

using catalogue::DiscTitles;
using catalogue::TrackTitles;

catalogue::Cancion song(int cd, int pista, const QString& title, const QString& performer) {
    catalogue::Cancion c;
    c.NumCd = static_cast<std::int16_t>(cd);
    c.Pista = static_cast<std::int16_t>(pista);
    c.title = title;
    c.performer = performer;
    return c;
}

struct Case {
    const char* name;
    DiscTitles typed;
    TrackTitles own;   // what the disc says of track 2
    TrackTitles seen;  // what the program shows for it
};

TEST(DiscTitles, TypedTitlesComeFirstFieldByField) {
    const QString t = QStringLiteral("Tecleado");
    const QString p = QStringLiteral("Intérprete tecleado");
    const QString a = QStringLiteral("Del disco");
    const QString ap = QStringLiteral("Intérprete del disco");
    const QString dp = QStringLiteral("Intérprete del álbum");
    const std::vector<Case> cases = {
        {"nothing typed", {}, {a, ap}, {a, ap}},
        {"nothing anywhere", {}, {}, {}},
        {"title and performer typed", {{}, {}, {{}, {t, p}}}, {a, ap}, {t, p}},
        {"only the title typed", {{}, {}, {{}, {t, {}}}}, {a, ap}, {t, ap}},
        {"the disc's performer typed", {{}, dp, {{}, {t, {}}}}, {a, ap}, {t, dp}},
        {"the track's performer over the disc's", {{}, dp, {{}, {{}, p}}}, {a, ap}, {a, p}},
        {"typed for another track only", {{}, {}, {{t, p}}}, {a, ap}, {a, ap}},
        {"typed on a disc with no text", {{}, {}, {{}, {t, p}}}, {}, {t, p}},
    };
    for (const Case& c : cases) {
        catalogue::ProgramState state;
        state.NumCds = 1;
        state.typedTitles(1) = c.typed;
        state.NumCanciones = 1;
        state.Canciones(1) = song(1, 2, c.own.title, c.own.performer);
        EXPECT_EQ(catalogue::songTitles(state, state.Canciones(1)), c.seen) << c.name;
        // What the dialog starts with gives, once taken as typed, what was shown before.
        catalogue::ProgramState taken = state;
        taken.typedTitles(1) = catalogue::shownTitles(state, 1, 3);
        EXPECT_EQ(catalogue::songTitles(taken, taken.Canciones(1)), c.seen) << c.name;
    }
}

TEST(DiscTitles, TheAlbumTheDialogAndTidying) {
    catalogue::ProgramState state;
    state.NumCds = 2;
    state.discAlbums(1) = QStringLiteral("Propio");
    state.discAlbums(2) = QStringLiteral("Otro");
    state.typedTitles(2).album = QStringLiteral("Tecleado");
    EXPECT_EQ(catalogue::discAlbum(state, 1), QStringLiteral("Propio"));
    EXPECT_EQ(catalogue::discAlbum(state, 2), QStringLiteral("Tecleado"));
    EXPECT_EQ(catalogue::discAlbum(state, 3), QString());  // no such CD

    // The rows: every track of the disc, its own titles where a song of it is in the list.
    state.NumCanciones = 2;
    state.Canciones(1) = song(1, 3, QStringLiteral("Tres"), QStringLiteral("Peña"));
    state.Canciones(2) = song(2, 1, QStringLiteral("Uno"), {});
    const DiscTitles shown = catalogue::shownTitles(state, 1, 4);
    EXPECT_EQ(shown.album, QStringLiteral("Propio"));
    EXPECT_EQ(shown.tracks, (std::vector<TrackTitles>{
                                {}, {}, {QStringLiteral("Tres"), QStringLiteral("Peña")}, {}}));

    const DiscTitles messy{QStringLiteral("  Un\nálbum "),
                           QStringLiteral("\t"),
                           {{QStringLiteral(" a  b "), {}}, {}, {QStringLiteral(" "), {}}}};
    const DiscTitles tidy = catalogue::tidiedTitles(messy);
    EXPECT_EQ(tidy, (DiscTitles{QStringLiteral("Un álbum"), {}, {{QStringLiteral("a b"), {}}}}));
    EXPECT_TRUE(catalogue::tidiedTitles({{}, QStringLiteral(" "), {{}, {}}}).isEmpty());
}

}  // namespace
