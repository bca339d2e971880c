/*
 * Drives a small automaton with events and elapsed time, then checks the current state, the time
 * spent in it and the changes reported. The fixture registers two states and connects a slot that
 * fills two parallel vectors, which the tests read after each step. The last test compares whole
 * error texts, so it also depends on how a state is printed here.
 */
#include "scanner/timed_finite_automaton.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum State { kA = 0, kB = 1, kC = 2, kUnnamed = 9 };
enum Event { kGo = 0, kBack = 1 };

// A value without a name prints nothing and stays clear of the array, so an error about kUnnamed
// (9) ends in "state: " and a line break.
std::ostream &operator<<(std::ostream &stream, State state) {
    const char *names[] = {"kA", "kB", "kC"};
    if (state >= 0 && state <= 2)
        stream << names[state];
    return stream;
}

using Automaton = zorvant::tfa::TimedFiniteAutomaton<State, Event>;
using Change = std::tuple<State, State, Automaton::Trigger>;

class AutomatonTest : public ::testing::Test {
protected:
    AutomatonTest() {
        mAutomaton.AddState(kB);
        mAutomaton.AddState(kC);
        // The slot reads the automaton while it is being notified, so mSeen[i] is the state
        // visible during mChanges[i].
        mAutomaton.Connect([this](State from, State to, const Automaton::Trigger &trigger) {
            mChanges.emplace_back(from, to, trigger);
            mSeen.push_back(mAutomaton.CurrentState());
        });
    }
    Automaton mAutomaton;
    std::vector<Change> mChanges;
    std::vector<State> mSeen;
};

// An action that throws nothing gives an empty text, and an exception of another type passes
// through to the test.
std::string errorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const zorvant::tfa::TimedFiniteAutomatonError<State> &error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST_F(AutomatonTest, EventsChangeStateAndSlotsSeeTheNewState) {
    mAutomaton.AddTransition(kA, kB, Automaton::Trigger(kGo));
    mAutomaton.AddTransition(kA, kC, Automaton::Trigger(kGo)); // the first registration wins
    // No transition from kA answers kBack, so the state stays and the slot is not called.
    mAutomaton.ProcessEvent(kBack);
    EXPECT_EQ(mAutomaton.CurrentState(), kA);
    EXPECT_TRUE(mChanges.empty());
    mAutomaton.ProcessEvent(kGo);
    EXPECT_EQ(mAutomaton.CurrentState(), kB);
    ASSERT_EQ(mChanges.size(), 1u);
    EXPECT_EQ(mChanges[0], Change(kA, kB, Automaton::Trigger(kGo)));
    EXPECT_EQ(mSeen[0], kB);
}

TEST_F(AutomatonTest, TimedTransitionsFireOncePerElapse) {
    mAutomaton.AddTransition(kA, kB, Automaton::Trigger(100u));
    mAutomaton.AddTransition(kB, kC, Automaton::Trigger(50u));
    mAutomaton.Elapse(60);
    EXPECT_EQ(mAutomaton.Elapsed(), 60);
    // Adding a transition from the current state enters it again.
    mAutomaton.AddTransition(kA, kC, Automaton::Trigger(kBack));
    EXPECT_EQ(mAutomaton.Elapsed(), 0);
    // 1000 covers both the 100 of kA and the 50 of kB, yet one call takes one transition: the 900
    // left over is dropped and kB starts at 0.
    mAutomaton.Elapse(1000);
    EXPECT_EQ(mAutomaton.CurrentState(), kB);
    EXPECT_EQ(mAutomaton.Elapsed(), 0);
    ASSERT_EQ(mChanges.size(), 1u);
    EXPECT_EQ(std::get<2>(mChanges[0]), Automaton::Trigger(100u));
}

TEST_F(AutomatonTest, ZeroTimeoutFiresOnZeroElapse) {
    mAutomaton.AddTransition(kA, kB, Automaton::Trigger(0u));
    // The limit is inclusive: 0 elapsed already reaches a timeout of 0.
    mAutomaton.Elapse(0);
    EXPECT_EQ(mAutomaton.CurrentState(), kB);
}

TEST_F(AutomatonTest, SelfTransitionRestartsTheTimeAndTheLongestTimeoutIsPending) {
    mAutomaton.AddTransition(kA, kA, Automaton::Trigger(kGo));
    mAutomaton.AddTransition(kA, kB, Automaton::Trigger(100u));
    mAutomaton.AddTransition(kA, kC, Automaton::Trigger(300u));
    ASSERT_TRUE(mAutomaton.PendingTimeout().has_value());
    EXPECT_EQ(mAutomaton.PendingTimeout()->first, 300u);
    // 200 is past the 100 limit but short of the pending 300, so kA is kept. After kGo restarts
    // the time, 200 + 100 reaches exactly 300 and leads to kC; without the restart the second 200
    // would already have made 400.
    mAutomaton.Elapse(200);
    mAutomaton.ProcessEvent(kGo);
    EXPECT_EQ(mAutomaton.Elapsed(), 0);
    mAutomaton.Elapse(200);
    EXPECT_EQ(mAutomaton.CurrentState(), kA);
    mAutomaton.Elapse(100);
    EXPECT_EQ(mAutomaton.CurrentState(), kC);
}

TEST_F(AutomatonTest, RegistrationErrorsNameTheState) {
    EXPECT_EQ(errorOf([&] { mAutomaton.AddState(kB); }), "TimedFiniteAutomatonError::Already registered: kB\n");
    EXPECT_EQ(errorOf([&] { mAutomaton.AddTransition(kUnnamed, kA, Automaton::Trigger(kGo)); }),
              "TimedFiniteAutomatonError::Unknown from state: \n");
    EXPECT_EQ(errorOf([&] { mAutomaton.AddTransition(kA, kUnnamed, Automaton::Trigger(kGo)); }),
              "TimedFiniteAutomatonError::Unknown to state: \n");
    // Registering 9 does not make the unregistered 5 known, although both print as nothing.
    mAutomaton.AddState(kUnnamed);
    EXPECT_EQ(errorOf([&] { mAutomaton.AddTransition(kA, static_cast<State>(5), Automaton::Trigger(kGo)); }),
              "TimedFiniteAutomatonError::Unknown to state: \n");
    // The fixture never adds kA: the automaton starts in it and already counts it as registered.
    EXPECT_EQ(errorOf([&] { mAutomaton.AddState(kA); }), "TimedFiniteAutomatonError::Already registered: kA\n");
}
