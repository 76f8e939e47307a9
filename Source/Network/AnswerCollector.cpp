/*
 * Collects an answer piece by piece under a byte limit. The state moves once from collecting to
 * complete, tooLong or failed, and every later Take, Close or Fail returns that settled state and
 * leaves the stored bytes alone.
 */
#include "AnswerCollector.h"

AnswerCollector::AnswerCollector (std::size_t maximumBytesToAllow, bool emptyIsAnAnswerToUse)
    : maximumBytes (maximumBytesToAllow),
      emptyIsAnAnswer (emptyIsAnAnswerToUse)
{
}

AnswerCollector::State AnswerCollector::Take (const char* data, std::size_t sizeBytes)
{
    if (state != State::collecting)
        return state;

    // Judged before the bytes are kept: a piece that would pass the limit is never stored.
    if (sizeBytes > maximumBytes - answer.size())
        return state = State::tooLong;
    // The stored size never passes maximumBytes, so the subtraction above cannot wrap: with a
    // limit of 10 and 8 bytes stored, a 3-byte piece exceeds the 2 left and gives tooLong.
    answer.append (data, sizeBytes);
    return state;
}

AnswerCollector::State AnswerCollector::Close()
{
    if (state == State::collecting)
        state = answer.empty() && ! emptyIsAnAnswer ? State::failed : State::complete;
    return state;
}

AnswerCollector::State AnswerCollector::Fail()
{
    if (state == State::collecting)
        state = State::failed;
    return state;
}
