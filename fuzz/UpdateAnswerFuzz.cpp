// The update server's answer: any bytes that come back from the update site (or from
// something in between that pretends to be it).
#include "FuzzSupport.h"

#include "Network/UpdateAnswer.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto answer = Fuzz::Text (data, size);
    const auto result = UpdateAnswer::Parse (answer);

    if (result.kind == UpdateAnswer::Kind::update)
        Fuzz::Require (UpdateAnswer::IsSiteLink (result.link) && answer.find (result.link) != std::string::npos,
                       "an offered link is a path on the update site, taken from the answer");
    else
        Fuzz::Require (result.link.empty(), "only an update carries a link");

    Fuzz::Require ((answer.find ("404") != std::string::npos) == (result.kind == UpdateAnswer::Kind::unavailable),
                   "\"404\" anywhere, and only that, means the server is unavailable");
    return 0;
}
