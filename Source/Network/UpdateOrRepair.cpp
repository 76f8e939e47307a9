/*
 * Builds the editor's firmware check on UpdateDevice, holding a GlobalData share alongside the
 * client and profile.
 */
#include "UpdateOrRepair.h"

UpdateOrRepair::UpdateOrRepair (std::shared_ptr<TCPIP> tcpipToUse,
                                std::shared_ptr<GlobalData> globalDataToUse,
                                std::shared_ptr<const ProductProfile> profileToUse)
    : UpdateDevice (std::move (tcpipToUse), std::move (profileToUse)),
      globalData (std::move (globalDataToUse))
{
}
