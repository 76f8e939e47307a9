// The collection of an HTTP answer (device client, update check): any answer, in any
// pieces, ended in any way. The input's first byte sets the limit and whether an empty
// answer counts; then each step is one byte (what happened) and, for a piece, its bytes.
#include "FuzzSupport.h"

#include "Network/AnswerCollector.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    using State = AnswerCollector::State;
    const auto maximumBytes = (size_t) (data[0] >> 1) * 4;
    const bool emptyIsAnAnswer = (data[0] & 1) != 0;
    AnswerCollector collector (maximumBytes, emptyIsAnAnswer);

    std::string sent;
    auto ended = State::collecting;
    for (size_t at = 1; at < size;)
    {
        const auto step = data[at++];
        State state;
        if (step == 0xff)
            state = collector.Close();
        else if (step == 0xfe)
            state = collector.Fail();
        else
        {
            const auto piece = std::min<size_t> (step % 64, size - at);
            state = collector.Take (reinterpret_cast<const char*> (data + at), piece);
            if (ended == State::collecting)
                sent.append (reinterpret_cast<const char*> (data + at), piece);
            at += piece;
        }

        Fuzz::Require (ended == State::collecting || state == ended, "an ended answer stays as it ended");
        if (state == State::tooLong && ended == State::collecting)
            Fuzz::Require (sent.size() > maximumBytes, "only an answer beyond its limit is too long");
        if (state == State::collecting)
            Fuzz::Require (sent.size() <= maximumBytes, "an answer beyond its limit is refused at once");
        ended = state;
    }

    const auto state = collector.GetState();
    const auto answer = collector.TakeAnswer();
    Fuzz::Require (answer.size() <= maximumBytes, "no more than the limit is kept");
    if (state == State::complete)
    {
        Fuzz::Require (answer == sent, "a complete answer is every byte sent, in order");
        Fuzz::Require (emptyIsAnAnswer || ! answer.empty(), "an empty answer counts only where it may");
    }
    return 0;
}
