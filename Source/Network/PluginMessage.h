#pragma once

/** The codes the plug-in instances of one host process pass each other through the
    InstanceRegistry. A code waits in its addressee's message slot together with the sender's
    id; the addressee clears the slot when it takes the message. The master's inbox is the
    slot of the master's id. */
enum class PluginMessage : int
{
    Register = 1,        // a new slave to the master
    RequestIp = 3,       // a registered slave asks the master for its device offer
    RequestIpAgain = 4,  // a slave's user asked for the offer again
    IpSelected = 5,      // a slave reports the device it took (carried with the message)
    AcceptRegister = 11, // the master to a new slave
    FreeIpsOffered = 13, // the master offers the free devices (carried with the message)
    SelectionDone = 15,  // the master has recorded a choice (into its own inbox)
    AllIpsOffered = 23   // the master offers all found devices: none is free
};
