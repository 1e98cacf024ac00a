/*
 * Registers the program's servers, then builds the application object and returns RunChimesmith's
 * result as the exit code.
 */
#include "chimesmith/shell/ServerRegistration.h"
#include "chimesmith/shell/Startup.h"
#include "chimesmith/shell/TernApplication.h"

int main(int argc, char** argv)
{
    chimesmith::RegisterProgramServers();
    chimesmith::TernApplication app(argc, argv);
    return chimesmith::RunChimesmith(app, chimesmith::MakeMainWindow);
}
