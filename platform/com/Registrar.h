// Registration scripts in the ATL registrar's form, run against the registry:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {...} = s 'Description'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Replacements (%NAME%, %% for a literal %) are substituted before parsing; inside quotes their
// single quotes are doubled, outside quotes they must be bare words. A script that doesn't parse
// changes nothing and fails with DISP_E_EXCEPTION; registry failures return their HRESULT.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/com/types.h"

class CRegObject {
public:
    HRESULT AddReplacement(const char* key, const std::string& item);
    HRESULT ClearReplacements();
    HRESULT StringRegister(const char* script);
    HRESULT StringUnregister(const char* script);

private:
    HRESULT Run(const char* script, bool doRegister);

    std::vector<std::pair<std::string, std::string>> replacements_;
};
