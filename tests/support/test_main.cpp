/*
 * Passes the command line to the runner of registered tests.
 */
#include "support/testenv.h"

int main(int argc, char** argv) {
    return velorin::testenv::runRegisteredTest(argc, argv);
}
