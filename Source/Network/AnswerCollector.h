#pragma once

#include <cstddef>
#include <string>

/**
    An answer that arrives in pieces over a connection, collected until the peer closes
    it: the device client and the update check read their HTTP answers through one, each
    around its own receive call and time limit. An answer longer than its limit is
    refused at the piece that makes it too long, so a peer that never stops sending
    holds no more than the limit (and one piece). Once the answer is complete or
    refused, nothing changes it any more.

    Any thread; one object belongs to one reader.
*/
class AnswerCollector
{
public:
    enum class State
    {
        collecting,
        complete,
        tooLong,
        failed
    };

    /** emptyIsAnAnswer: whether a connection closed before any byte came gives an
        (empty) answer or a failure. */
    AnswerCollector (std::size_t maximumBytesToAllow, bool emptyIsAnAnswerToUse);

    /** A piece of the answer arrived. Returns the state it leaves. */
    State Take (const char* data, std::size_t sizeBytes);

    /** The peer closed the connection: the answer is complete (or failed, when it is
        empty and an empty answer is none). */
    State Close();

    /** The receive failed (an error, or its time limit passed). */
    State Fail();

    State GetState() const noexcept { return state; }

    /** The bytes collected so far: all of them once the answer is complete. */
    std::string TakeAnswer() { return std::move (answer); }

private:
    const std::size_t maximumBytes;
    const bool emptyIsAnAnswer;
    State state = State::collecting;
    std::string answer;
};
