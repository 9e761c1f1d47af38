/*
 * Guards the standard streams before the command line can use them.
 */
#include <iostream>

#include "app/cli.h"
#include "app/output_guard.h"

int main(int argc, char** argv) {
    app::guardStandardStreams();
    return app::runCommandLine(argc, argv, std::cout, std::cerr);
}
