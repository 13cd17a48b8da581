/*
 * Runs the hostping console command through PingMain and returns its exit code.
 */
#include "pingmain.h"

int main(int argc, char** argv)
{
    return PingMain(argc, argv);
}
