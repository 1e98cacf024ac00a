// chimesmith-register: registers the servers of the build (bin/../lib) in the registry store when
// their registration is not current, and names each one it registered. Exit code 1 when one failed.
#include <cstdio>

#include "chimesmith/shell/ServerRegistration.h"

int main()
{
    bool ok = true;
    for (const chimesmith::ServerRegistration& r : chimesmith::RegisterProgramServers()) {
        if (SUCCEEDED(r.result)) std::printf("registered %s\n", r.path.c_str());
        ok = ok && SUCCEEDED(r.result);
    }
    return ok ? 0 : 1;
}
