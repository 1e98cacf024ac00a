// The suite's server library: the object map of every component and the four exports.
#include "platform/com/com.h"

#include "interfaces/suite_devices.h"
#include "interfaces/suite_dtmf.h"
#include "interfaces/suite_batch.h"
#include "interfaces/suite_plugins.h"
#include "interfaces/suite_files.h"

DECLARE_COM_MODULE()

DECLARE_SERVER_EXPORTS((AtlServerInfo{nullptr,
                                      {},
                                      {&TypeLib_SuiteFilesLib(), &TypeLib_SuiteDevicesLib(), &TypeLib_SuiteDtmfLib(),
                                       &TypeLib_SuiteBatchLib(), &TypeLib_SuitePluginsLib()}}))
