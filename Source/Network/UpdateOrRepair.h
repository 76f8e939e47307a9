#pragma once

#include "UpdateDevice.h"

class GlobalData;

/** The firmware check as the editor runs it: one object per check, made on the worker
    that runs it and deleted there. Worker threads only. */
class UpdateOrRepair : public UpdateDevice
{
public:
    UpdateOrRepair (std::shared_ptr<TCPIP> tcpipToUse,
                    std::shared_ptr<GlobalData> globalDataToUse,
                    std::shared_ptr<const ProductProfile> profileToUse);

private:
    // Kept for as long as the check runs, like the client and the profile.
    std::shared_ptr<GlobalData> globalData;
};
