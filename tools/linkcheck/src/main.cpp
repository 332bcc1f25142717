#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>

#include "linkcheck/driver_loader.h"
#include "linkcheck/link_check.h"
#include "linkcheck/terminal.h"

int main(int argc, char** argv)
{
    // A closed standard descriptor would be taken by the next file opened (the
    // serial port), and the screen written to the instrument or its bytes read as keys.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            return 1;
    std::string why;
    CallPellarFn callPellar = linkcheck::LoadPellarDriver(&why);
    if (!callPellar) {
        std::fputs("Error: could not find PELLAR32.DLL\n", stdout);
        std::fputs(("Tried " + why + "\n").c_str(), stdout);
        return 1;
    }
    std::fflush(stdout);
    linkcheck::TerminalConsole console;
    linkcheck::LinkCheck check(console, callPellar);
    return check.RunLinkCheck(std::vector<std::string>(argv + 1, argv + argc));
}
