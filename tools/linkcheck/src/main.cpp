#include <cstdio>
#include <string>
#include <vector>

#include "linkcheck/driver_loader.h"
#include "linkcheck/link_check.h"
#include "linkcheck/terminal.h"

int main(int argc, char** argv)
{
    CallPellarFn callPellar = linkcheck::LoadPellarDriver();
    if (!callPellar) {
        std::fputs("Error: could not find PELLAR32.DLL\n", stdout);
        return 1;
    }
    std::fflush(stdout);
    linkcheck::TerminalConsole console;
    linkcheck::LinkCheck check(console, callPellar);
    return check.RunLinkCheck(std::vector<std::string>(argv + 1, argv + argc));
}
