#include "cli/Cli.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // A closed pipe behind standard output (qx40917 texts | head) or a file size limit (ulimit -f)
    // makes a write fail, which the tool reports in one line with status 1, instead of ending it
    // by a signal halfway through.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return qx::cli::run(argc, argv, std::cout, std::cerr);
}
