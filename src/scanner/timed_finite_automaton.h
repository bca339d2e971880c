#pragma once
// A small state machine whose transitions fire on an event or after the machine has stayed a given
// number of milliseconds in its state. It does not measure time: its owner tells it how much has
// passed. Every change is announced after the new state has been entered, so a slot that asks the
// machine sees the new state and an event posted from a slot is taken against it.

#include "shared/base/variant.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace zorvant::tfa {

template <class State> class TimedFiniteAutomatonError : public std::runtime_error {
public:
    TimedFiniteAutomatonError(const std::string &text, State state) : std::runtime_error(Message(text, state)) {}

private:
    static std::string Message(const std::string &text, State state) {
        std::ostringstream message;
        message << "TimedFiniteAutomatonError::" << text << ": " << state << "\n";
        return message.str();
    }
};

template <class State, class Event> class TimedFiniteAutomaton {
public:
    // An event, or a time in milliseconds; every event orders before every time.
    using Trigger = zorvant::estd::variant<Event, unsigned int>;
    using StateChanged = boost::signals2::signal<void(State oldState, State newState, const Trigger &trigger)>;

    TimedFiniteAutomaton() : mState(static_cast<State>(0)) {
        mTransitions[mState];
        SetState(mState);
    }

    State CurrentState() const { return mState; }
    std::int32_t Elapsed() const { return mElapsed; }
    std::optional<std::pair<unsigned int, State>> PendingTimeout() const { return mTimeout; }

    void AddState(State state) {
        if (!mTransitions.emplace(state, std::map<Trigger, State>()).second) {
            throw TimedFiniteAutomatonError<State>("Already registered", state);
        }
    }

    void AddTransition(State from, State to, const Trigger &trigger) {
        const auto found = mTransitions.find(from);
        if (found == mTransitions.end()) {
            throw TimedFiniteAutomatonError<State>("Unknown from state", from);
        }
        if (mTransitions.find(to) == mTransitions.end()) {
            throw TimedFiniteAutomatonError<State>("Unknown to state", to);
        }
        found->second.emplace(trigger, to);
        if (from == mState) {
            SetState(mState);
        }
    }

    void ProcessEvent(Event event) {
        const Trigger trigger(event);
        const auto &transitions = mTransitions.at(mState);
        const auto found = transitions.find(trigger);
        if (found == transitions.end()) {
            return;
        }
        Change(found->second, trigger);
    }

    void Elapse(unsigned int milliseconds) {
        mElapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(mElapsed) + milliseconds);
        if (mTimeout && static_cast<std::uint32_t>(mElapsed) >= mTimeout->first) {
            const auto [time, target] = *mTimeout;
            Change(target, Trigger(time));
        }
    }

    boost::signals2::connection Connect(const typename StateChanged::slot_type &slot) {
        return mStateChanged.connect(slot);
    }

    void SetState(State state) {
        mState = state;
        mElapsed = 0;
        mTimeout.reset();
        for (const auto &[trigger, target] : mTransitions.at(state)) {
            if (const auto *time = zorvant::estd::get_if<1>(&trigger)) {
                mTimeout = std::make_pair(*time, target);
            }
        }
    }

private:
    void Change(State target, const Trigger &trigger) {
        const State old = mState;
        SetState(target);
        mStateChanged(old, target, trigger);
    }

    State mState;
    std::int32_t mElapsed = 0;
    std::map<State, std::map<Trigger, State>> mTransitions;
    StateChanged mStateChanged;
    std::optional<std::pair<unsigned int, State>> mTimeout;
};

} // namespace zorvant::tfa
