// The Sonoforge server library: its object map and the four exports.
#include "interfaces/sonoforge.h"
#include "sonoforge/EffectCoClass.h"

DECLARE_COM_MODULE()

extern const char kRgs_Sonoforge[];

DECLARE_SERVER_EXPORTS((AtlServerInfo{kRgs_Sonoforge, {{"APPID", kSonoforgeAppId}}, {&TypeLib_SonoforgeLib()}}))
