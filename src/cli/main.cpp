#include "cli/Cli.h"

#include <iostream>

int main(int argc, char** argv)
{
    return qx::cli::run(argc, argv, std::cout, std::cerr);
}
