// The discovery reply: any datagram of up to 512 bytes that answers "Ciao Mac ist hier".
#include "FuzzSupport.h"

#include "Network/Broadcast.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto profile = std::make_shared<KlangwolkendeckeProfile>();
    static const Broadcast broadcast (profile->typeCode, std::make_shared<GlobalData> (profile));

    const auto reply = broadcast.ReadReply (Fuzz::Text (data, std::min (size, Broadcast::maxReplyBytes)));

    // The name is shown in the device dialogs and compared there: text work on
    // it must stay within it.
    Fuzz::Require (reply.name.length() <= (int) size, "a name is a piece of the reply");
    Fuzz::Require (reply.name.substring (1).indexOf (1, "\"") < 0, "a name holds no double quote: it ends at one");
    return 0;
}
