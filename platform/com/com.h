// The COM and OLE Automation layer: the one header clients and servers include.
#pragma once

#include "platform/com/types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Atl.h"
#include "platform/com/Win32.h"
#include "platform/registry/registry.h"
