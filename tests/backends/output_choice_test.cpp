// The output the player gets as cards come and go and recordings start and end, over a
// list of outputs the test sets.
#include "backends/output_choice.h"

#include <gtest/gtest.h>

namespace {

using cdaudio::OutputChoice;
using cdaudio::SoundOutput;

const SoundOutput Internal{"alsa_output.pci.analog-stereo", "Audio interno"};
const SoundOutput Deck{"alsa_output.usb-UCA202.analog-stereo", "UCA202 USB Audio"};

struct Rig {
    QList<SoundOutput> listed{Internal, Deck};
    std::vector<QByteArray> applied;  // what the player was told, in order
    OutputChoice choice;

    explicit Rig(SoundOutput wanted, QByteArray appliedAtStart)
        : choice([this] { return listed; }, [this](const QByteArray& id) { applied.push_back(id); },
                 listed, std::move(appliedAtStart), std::move(wanted)) {}
};

TEST(OutputChoice, AChoiceGoesToThePlayerOnceAndWaitsWhileARecordingRuns) {
    Rig rig({}, {});
    int changes = 0;
    QObject::connect(&rig.choice, &OutputChoice::changed, [&changes] { ++changes; });
    rig.choice.choose(Deck);
    EXPECT_EQ(rig.applied, std::vector<QByteArray>{Deck.id});
    EXPECT_EQ(rig.choice.wanted(), Deck);
    rig.choice.choose(Deck);
    EXPECT_EQ(rig.applied.size(), 1u) << "the same output again tells the player nothing";

    rig.choice.setHeld(true);
    rig.choice.choose({});
    EXPECT_EQ(rig.applied.size(), 1u) << "a recording keeps its output";
    EXPECT_EQ(rig.choice.applied(), Deck.id);
    rig.choice.setHeld(false);
    EXPECT_EQ(rig.applied, (std::vector<QByteArray>{Deck.id, {}}));
    EXPECT_EQ(changes, 3);
}

// The deck's card unplugged and plugged in again, between recordings and during one.
TEST(OutputChoice, AnUnpluggedCardGivesWayToTheDefaultAtOnceAndTakesTheSoundBackLater) {
    struct Step {
        const char* what;
        bool held;
        bool deckListed;
        QByteArray applied;  // the player's output after the step
    };
    const Step steps[] = {
        {"unplugged", false, false, {}},
        {"plugged in", false, true, Deck.id},
        {"unplugged during a recording: the tape stays on it (and stops)", true, false, Deck.id},
        {"plugged in during a recording: the recording stays where it is", true, true, Deck.id},
        {"the recording ends", false, true, Deck.id},
        {"unplugged during a recording that then ends: the default", true, false, Deck.id},
        {"the recording ends", false, false, {}},
    };
    Rig rig(Deck, Deck.id);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rig.choice.setHeld(step.held);
        rig.listed =
            step.deckListed ? QList<SoundOutput>{Internal, Deck} : QList<SoundOutput>{Internal};
        rig.choice.refresh();
        EXPECT_EQ(rig.choice.applied(), step.applied);
        EXPECT_EQ(rig.choice.wanted(), Deck) << "the user's choice outlives the card";
        EXPECT_EQ(rig.choice.outputs(), rig.listed);
    }
    EXPECT_EQ(rig.applied, (std::vector<QByteArray>{{}, Deck.id, {}}));
}

// Remembered from the last run but not plugged in at start: the player was made on the
// default, and the card takes over once it comes.
TEST(OutputChoice, ACardMissingAtStartTakesOverWhenItComes) {
    Rig rig(Deck, {});
    rig.listed = {Internal};
    rig.choice.refresh();
    EXPECT_TRUE(rig.applied.empty());
    rig.listed = {Internal, Deck};
    rig.choice.refresh();
    EXPECT_EQ(rig.applied, std::vector<QByteArray>{Deck.id});
}

}  // namespace
